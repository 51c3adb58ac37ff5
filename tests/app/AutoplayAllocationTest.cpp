// Steady play allocates nothing: a real autoplay of every level, frames outside level loads
// counted with the shared counters (operator new and Bullet's allocator), with the store in memory
// and with the game's own file store, and every allocating call chain named when one does.
// SQLite's own working memory for each value written is counted apart and printed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/app/GameFixture.h"
#include "tests/support/AutoplayAllocations.h"

namespace snipdrop::test {
namespace {

// Bullet and SQLite take their allocators only before they are first used.
const bool gLibrariesCounted = [] {
  countBulletAllocations();
  countSqliteAllocations();
  return true;
}();

class SteadyAllocations : public GameFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    runtime.reset();
    fileStore.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string dir;
  std::unique_ptr<engine::SqlitePrefsStore> fileStore;
};

TEST_P(SteadyAllocations, ThirtyLevelsAllocateNothing) {
  ASSERT_TRUE(gLibrariesCounted);
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  if (GetParam()) {
    std::string pattern = ::testing::TempDir() + "snipdrop-alloc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fileStore = std::make_unique<engine::SqlitePrefsStore>(dir);
    store = fileStore.get();
  }
  start(1);
  AllocationSites sites;
  const AutoplayAllocations counted = countAutoplayAllocations(*runtime, 30, 60L * 60 * 60, {}, &sites);
  ASSERT_EQ(counted.attempts, 30) << "the autoplay did not finish its 30 levels";
  ASSERT_GT(counted.steadyFrames, 10000) << "too few steady frames to show anything";
  if (GetParam()) {
    EXPECT_GT(fileStore->getInt("LEVEL1", 0), 1) << "the file store was not played with";
  }

  std::ostringstream where;
  for (const auto& [chain, n] : counted.steadySites) where << "  " << n << "x  " << chain << "\n";
  EXPECT_EQ(counted.steadyAllocations, 0u) << "heap allocations in steady frames:\n" << where.str();
  if (GetParam()) {
    std::printf("inside SQLite: %llu allocations in %ld steady frames\n",
                static_cast<unsigned long long>(counted.steadySqliteAllocations), counted.steadyFrames);
  } else {
    EXPECT_EQ(counted.steadySqliteAllocations, 0u) << "SQLite used with the store in memory";
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, SteadyAllocations, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& store) { return store.param ? "FileStore" : "MemoryStore"; });

}  // namespace
}  // namespace snipdrop::test
