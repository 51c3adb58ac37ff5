/*
 * Checks the helpers that stand between asset files and the code that uses them: path normalising
 * and containment, JSON parsing with a depth limit, and file reading with a size limit. The path
 * and JSON tests work on literals, while the file tests write into a temporary asset folder and
 * read back. Refusals count as much as results here, so the cases sit on both sides of each limit
 * and look at the error text too.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetPath.h"
#include "engine/assets/FileText.h"
#include "engine/assets/JsonText.h"

#include <filesystem>
#include <fstream>

#include "TempAssets.h"

namespace engine::test {
namespace {

TEST(AssetPathTest, NormalizesOrRefusesResourcePaths) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  // Dots matter only as a whole component: "a..b/c" passes unchanged, while ".." is refused
  // wherever it stands, even in "Maps/..", which would not leave the root. Absolute paths and
  // backslashes are refused rather than rewritten.
  const Case cases[] = {
      {"Maps/Map0", "Maps/Map0"},
      {"Maps//Map0", "Maps/Map0"},
      {"./Maps/./Map0", "Maps/Map0"},
      {"Maps/", "Maps"},
      {"", ""},
      {"Sounds/Effects/cut", "Sounds/Effects/cut"},
      {"a..b/c", "a..b/c"},
      {"..", nullptr},
      {"../x", nullptr},
      {"Maps/../../x", nullptr},
      {"Maps/..", nullptr},
      {"/etc/passwd", nullptr},
      {"Maps\\..\\x", nullptr},
  };
  for (const Case& c : cases) {
    const auto got = normalizeResourcePath(c.in);
    if (c.out) {
      ASSERT_TRUE(got.has_value()) << c.in;
      EXPECT_EQ(*got, c.out) << c.in;
    } else {
      EXPECT_FALSE(got.has_value()) << c.in;
    }
  }
  // Kept out of the table because a const char* would end at the NUL. The explicit length 3 brings
  // the embedded NUL into the string.
  EXPECT_FALSE(normalizeResourcePath(std::string("a\0b", 3)).has_value());
}

TEST(AssetPathTest, InsideFolderComparesWholeComponents) {
  EXPECT_TRUE(isInsideFolder("/a/assets", "/a/assets/Maps/Map0.json"));
  EXPECT_TRUE(isInsideFolder("/a/assets", "/a/assets"));
  EXPECT_FALSE(isInsideFolder("/a/assets", "/a/assets2/x.json")) << "a name prefix is not a parent";
  EXPECT_FALSE(isInsideFolder("/a/assets", "/a/x.json"));
  // The root already ends in a slash, so a check that simply appends one to the folder and
  // compares prefixes would look for "//" and miss this.
  EXPECT_TRUE(isInsideFolder("/", "/etc"));
}

TEST(JsonTextTest, CapsNestingDepthAndReportsSyntaxErrorsWithAPosition) {
  std::string error;
  // 64 nested arrays are the deepest text still accepted; 65 below is the first refused.
  const std::string deep64 = std::string(64, '[') + std::string(64, ']');
  EXPECT_TRUE(parseJson(deep64, error).has_value()) << error;

  const std::string deep65 = std::string(65, '[') + std::string(65, ']');
  EXPECT_FALSE(parseJson(deep65, error).has_value());
  EXPECT_NE(error.find("deeper than 64"), std::string::npos) << error;

  // Brackets inside strings (with escaped quotes) do not count.
  const std::string quoted = "{\"a\": \"\\\"" + std::string(100, '[') + "\"}";
  EXPECT_TRUE(parseJson(quoted, error).has_value()) << error;

  EXPECT_FALSE(parseJson("{\n  \"a\": 1,\n  \"b\": x\n}", error).has_value());
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;

  EXPECT_FALSE(parseJson("", error).has_value());
  EXPECT_FALSE(parseJson("{\"a\": 1} trailing", error).has_value());
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST(FileTextTest, ReadsUpToItsCapFromFilesDevicesAndPipesAndNoFurther) {
  TempAssets files;
  const std::filesystem::path small = files.root() / "small.json";
  const std::filesystem::path big = files.root() / "big.json";
  std::ofstream(small) << "[1, 2, 3]";
  std::ofstream(big) << std::string(2000, ' ');
  struct Case {
    std::filesystem::path file;
    bool ok;
    const char* error;
  };
  // The regular file is refused with its size in the message. /dev/zero has no end and no length
  // to report, so its limit has to be enforced while reading.
  const Case cases[] = {
      {small, true, ""},
      {big, false, "file is 2000 bytes, over the limit of 1024 bytes"},
      {"/dev/zero", false, "is longer than the limit of 1024 bytes"},
      {files.root(), false, "is a folder"},
      {files.root() / "absent.json", false, "cannot read the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::string text, error;
    EXPECT_EQ(readFileText(c.file, 1024, text, error), c.ok);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    if (!c.ok) {
      EXPECT_TRUE(text.empty());
    }
  }
  std::string text, error;
  ASSERT_TRUE(readFileText(small, 1024, text, error));
  EXPECT_EQ(text, "[1, 2, 3]");
}

// Files of any size up to the cap come back whole, around the sizes where reading takes pieces.
TEST(FileTextTest, FilesComeBackWholeWhateverTheirSize) {
  TempAssets files;
  for (const size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{200001}}) {
    SCOPED_TRACE(size);
    std::string content(size, ' ');
    // The letters repeat every 23 bytes, which does not divide 65536 (the remainder is 9), so a
    // lost or doubled piece of that size shifts the rest and shows up in the comparison.
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 23);
    const std::filesystem::path file = files.root() / ("f" + std::to_string(size));
    std::ofstream(file, std::ios::binary) << content;
    // The old content shows that reading replaces the text instead of appending to it.
    std::string text = "left from before", error;
    ASSERT_TRUE(readFileText(file, 1 << 20, text, error)) << error;
    // Comparing inside EXPECT_TRUE keeps a failure from printing strings of up to 200001
    // characters.
    EXPECT_TRUE(text == content);
    // The limit is inclusive: a file of exactly that many bytes is read whole, down to size 0 with
    // a limit of 0.
    ASSERT_TRUE(readFileText(file, size, text, error)) << "exactly at the cap";
    EXPECT_EQ(text.size(), size);
  }
}

}  // namespace
}  // namespace engine::test
