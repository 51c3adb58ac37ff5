/*
 * Checks the two window size helpers without opening a window. One test feeds texts to
 * parseWindowSize and expects a size or nullopt. The other runs fitPortrait over display sizes
 * down to 0x0 and checks bounds, aspect and two exact results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/render/WindowSize.h"

namespace engine {
namespace {

TEST(WindowSize, ParsesWidthByHeight) {
  struct Case {
    std::string text;
    std::optional<glm::ivec2> expected;
  };
  const Case cases[] = {
      {"540x1163", glm::ivec2(540, 1163)},
      {"1248X2688", glm::ivec2(1248, 2688)},
      {"1x1", glm::ivec2(1, 1)},
      {"", std::nullopt},
      {"540", std::nullopt},
      {"x1163", std::nullopt},
      {"540x", std::nullopt},
      {"0x100", std::nullopt},
      {"-5x100", std::nullopt},
      {"540x1163x2", std::nullopt},
      {" 540x1163", std::nullopt},
      {"540 x 1163", std::nullopt},
      {"99999x100", std::nullopt},
      {"5.5x100", std::nullopt},
  };
  for (const Case& c : cases) {
    // The quotes make the empty text and the leading space visible when a case fails.
    EXPECT_EQ(parseWindowSize(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(WindowSize, FitsPortraitInsideTheDisplay) {
  const glm::ivec2 displays[] = {{1920, 1080}, {1080, 1920}, {1024, 768}, {300, 4000}, {1, 1}, {0, 0}};
  for (glm::ivec2 display : displays) {
    const glm::ivec2 size = fitPortrait(display);
    const std::string at = std::to_string(display.x) + "x" + std::to_string(display.y);
    EXPECT_GE(size.x, 1) << at;
    EXPECT_GE(size.y, 1) << at;
    // Displays of 1x1 and 0x0 must still give at least one pixel each way, so fit and aspect are
    // checked on larger ones only.
    if (display.x > 10 && display.y > 10) {
      EXPECT_LE(size.x, display.x) << at;
      EXPECT_LE(size.y, display.y) << at;
      // Aspect 1248:2688 to within a pixel of rounding.
      EXPECT_NEAR(static_cast<double>(size.x) / size.y, 1248.0 / 2688.0, 1.5 / size.y) << at;
    }
  }
  // A landscape desktop is limited by its height, a narrow one by its width.
  EXPECT_EQ(fitPortrait({1920, 1080}).y, 972);
  // Nine tenths of the limiting side: 300 * 0.9 = 270, as 1080 * 0.9 = 972 above.
  EXPECT_EQ(fitPortrait({300, 4000}).x, 270);
}

}  // namespace
}  // namespace engine
