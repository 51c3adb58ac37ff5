/*
 * Checks that an installer name taken from the environment is kept when well formed and otherwise
 * replaced by "local", with a warning if the value was not empty but unusable.
 */
#include "engine/platform/AppIdentity.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(AppIdentityTest, InstallerName) {
  struct Case {
    const char* env;
    const char* expected;
    bool warns;
  };
  const Case cases[] = {
      {nullptr, "local", false},
      {"", "local", false},
      {"flathub", "flathub", false},
      {"bad\nname", "local", true},
      {"\xc3\xa9", "local", true},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(AppIdentity::installerNameFrom(c.env), c.expected);
    EXPECT_EQ(log.count(LogLevel::Warning), c.warns ? 1u : 0u);
  }
  // Plain letters, but 65 of them are too many.
  EXPECT_EQ(AppIdentity::installerNameFrom(std::string(65, 'a').c_str()), "local");
  EXPECT_EQ(AppIdentity::kIdentifier, "com.ludora.snipdrop");
}

}  // namespace
}  // namespace engine
