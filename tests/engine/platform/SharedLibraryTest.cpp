/*
 * Checks that SharedLibrary::open goes through a list of names, keeps the first that loads and, if
 * none does, reports the names tried and a reason. Both outcomes share one table, and symbol
 * lookup is tried on each.
 */
#include <gtest/gtest.h>

#include "engine/platform/SharedLibrary.h"

namespace engine {
namespace {

TEST(SharedLibrary, OpensTheFirstNameThatLoadsAndSaysWhyWhenNoneDoes) {
  struct Case {
    const char* what;
    std::initializer_list<const char*> names;
    bool loaded;
    const char* name;
  };
  const Case cases[] = {
      {"a library that exists", {"libm.so.6"}, true, "libm.so.6"},
      {"the second name after a missing first", {"libsnipdrop-no-such.so.1", "libm.so.6"}, true, "libm.so.6"},
      {"none that exists", {"libsnipdrop-no-such.so.1", "libsnipdrop-none.so.2"}, false,
       "libsnipdrop-no-such.so.1, libsnipdrop-none.so.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SharedLibrary library = SharedLibrary::open(c.names);
    EXPECT_EQ(library.loaded(), c.loaded);
    EXPECT_EQ(library.name(), c.name);
    EXPECT_EQ(library.error().empty(), c.loaded);
    if (c.loaded) {
      // symbol gives an untyped address, so the cast must match the C signature of cos, double to
      // double.
      auto cosine = reinterpret_cast<double (*)(double)>(library.symbol("cos"));
      ASSERT_NE(cosine, nullptr);
      EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
      EXPECT_EQ(library.symbol("snipdrop_no_such_function"), nullptr);
    } else {
      EXPECT_NE(library.error().find("libsnipdrop-none.so.2"), std::string::npos) << library.error();
      // Without a library the lookup gives null, even for a name that libm has.
      EXPECT_EQ(library.symbol("cos"), nullptr);
    }
  }
}

}  // namespace
}  // namespace engine
