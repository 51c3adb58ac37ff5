/*
 * Calls writeFirstFrameMark on a temporary file, reads back a nanosecond wall-clock time and a
 * memory figure, then tries a path whose folder does not exist.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/render/FirstFrameMark.h"

namespace engine {
namespace {

TEST(FirstFrameMark, WritesTheWallClockAndThePeakMemoryAndReportsAFolderItCannotWriteTo) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "snipdrop-first-frame-mark-test";
  std::filesystem::remove(file);
  timespec before{};
  clock_gettime(CLOCK_REALTIME, &before);
  ASSERT_TRUE(writeFirstFrameMark(file.c_str()));
  std::ifstream in(file);
  long long ns = 0;
  long kib = 0;
  ASSERT_TRUE(in >> ns >> kib);
  const long long beforeNs = static_cast<long long>(before.tv_sec) * 1000000000LL + before.tv_nsec;
  EXPECT_GE(ns, beforeNs);
  // One minute of slack bounds the time from above, so a value in a wrong unit fails.
  EXPECT_LT(ns, beforeNs + 60'000'000'000LL);
  EXPECT_GT(kib, 0);  // a running test has resident pages
  std::filesystem::remove(file);

  // The file was just removed, so the path has no parent folder.
  EXPECT_FALSE(writeFirstFrameMark((file / "no-such-folder" / "mark").c_str()));
}

}  // namespace
}  // namespace engine
