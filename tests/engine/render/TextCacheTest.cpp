#include <gtest/gtest.h>

#include <string>

#include "GlTestContext.h"
#include "engine/core/Log.h"
#include "engine/render/TtfApi.h"

namespace engine {
namespace {

// Draws one text and returns how many rasterizations the frame did.
uint32_t drawText(GlRenderer& renderer, const Camera& camera, glm::ivec2 size, std::string_view text,
                  const TextStyle& style, const TextPlacement& placement = {}) {
  DrawList list;
  list.text(text, style, placement);
  return renderer.render(list, camera, size).textRasterizations;
}

TEST(TextCache, UnchangedTextIsNotRasterizedAgain) {
  GL_TEST_CONTEXT(gl);
  GlRenderer& r = *gl->renderer;
  const TextStyle style{30, false, 0, 0, TextAlign::Center};
  const uint64_t before = r.textRasterizations();
  EXPECT_EQ(drawText(r, gl->camera(), gl->size(), "Level 7", style), 1u);
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_EQ(drawText(r, gl->camera(), gl->size(), "Level 7", style), 0u) << "frame " << frame;
  }
  // Where and how it is drawn is not part of the pixels: moving, scaling, turning and
  // recolouring reuse the texture.
  TextPlacement moved{{50.0f, 60.0f}, {0.0f, 0.0f}, 1.7f, 0.3f, {1, 0, 0, 0.5f}, {0, 1, 0, 1}};
  EXPECT_EQ(drawText(r, gl->camera(), gl->size(), "Level 7", style, moved), 0u);
  EXPECT_EQ(r.textRasterizations(), before + 1);
}

TEST(TextCache, EachChangeOfStringOrStyleRasterizesOnce) {
  GL_TEST_CONTEXT(gl);
  GlRenderer& r = *gl->renderer;
  const TextStyle base{30, false, 0, 0, TextAlign::Center};
  TextStyle bigger = base;
  bigger.pixelSize = 44;
  TextStyle bold = base;
  bold.bold = true;
  TextStyle outlined = base;
  outlined.outline = 3;
  TextStyle wrapped = base;
  wrapped.wrapWidth = 80;
  TextStyle leftAligned = wrapped;
  leftAligned.align = TextAlign::Left;
  const struct {
    const char* text;
    TextStyle style;
  } variants[] = {{"Score 1", base},     {"Score 2", base},  {"Score 1", bigger},      {"Score 1", bold},
                  {"Score 1", outlined}, {"Score 1", wrapped}, {"Score 1", leftAligned}};
  for (const auto& v : variants) {
    EXPECT_EQ(drawText(r, gl->camera(), gl->size(), v.text, v.style), 1u) << v.text;
  }
  for (const auto& v : variants) {
    EXPECT_EQ(drawText(r, gl->camera(), gl->size(), v.text, v.style), 0u) << v.text;
  }
  // Several texts in one frame, one of them twice: each distinct one rasterizes once.
  DrawList list;
  list.text("A1", base, {});
  list.text("B2", base, {});
  list.text("A1", base, {{10.0f, 10.0f}});
  EXPECT_EQ(r.render(list, gl->camera(), gl->size()).textRasterizations, 2u);
}

TEST(TextCache, OutlineGrowsTheTextBoxOnEverySide) {
  GL_TEST_CONTEXT(gl);
  const TextStyle plain{30, true, 0, 0, TextAlign::Center};
  TextStyle outlined = plain;
  outlined.outline = 4;
  const glm::ivec2 a = gl->renderer->textSize("Advanced", plain);
  const glm::ivec2 b = gl->renderer->textSize("Advanced", outlined);
  EXPECT_EQ(b.x, a.x + 8);
  EXPECT_EQ(b.y, a.y + 8);
  // Two lines are taller than one.
  EXPECT_GT(gl->renderer->textSize("Two\nlines", plain).y, a.y * 3 / 2);
}

TEST(TextCache, OutlineIsDrawnInItsOwnColour) {
  GL_TEST_CONTEXT(gl);
  DrawList list;
  const TextStyle style{48, true, 4, 0, TextAlign::Center};
  TextPlacement placement{{120.0f, 240.0f}};
  placement.color = {1.0f, 1.0f, 1.0f, 1.0f};
  placement.outlineColor = {0.0f, 0.0f, 1.0f, 1.0f};
  list.text("I", style, placement);
  const PixelImage image = gl->renderAndRead(list);
  // Across the letter: blue outline, white fill, blue outline.
  int white = 0;
  int blue = 0;
  for (int x = 90; x < 150; ++x) {
    const PixelImage::Pixel p = image.at(x, 240);
    if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
    if (p.b > 240 && p.r < 20 && p.g < 20) ++blue;
  }
  EXPECT_GE(white, 3);
  EXPECT_GE(blue, 4);
}

TEST(TextCache, LeastRecentlyDrawnTextsAreDroppedPastCapacity) {
  GL_TEST_CONTEXT(gl);
  RendererConfig config;
  config.textCacheCapacity = 3;
  auto renderer = GlRenderer::create(gl->meshes, config);
  ASSERT_NE(renderer, nullptr);
  const TextStyle style{20, false, 0, 0, TextAlign::Center};
  // "Title" is drawn every frame next to a new counter value each frame.
  for (int frame = 0; frame < 10; ++frame) {
    DrawList list;
    list.text("Title", style, {});
    list.text("Count " + std::to_string(frame), style, {});
    renderer->render(list, gl->camera(), gl->size());
    EXPECT_LE(renderer->cachedTexts(), 3u);
  }
  // The title was never rasterized again, while it was kept through all the churn.
  EXPECT_EQ(renderer->textRasterizations(), 11u);
  // An old counter value was dropped, so it rasterizes again.
  DrawList list;
  list.text("Count 0", style, {});
  EXPECT_EQ(renderer->render(list, gl->camera(), gl->size()).textRasterizations, 1u);
}

TEST(TextCache, MissingFontIsReportedAndTextsDrawNothing) {
  GL_TEST_CONTEXT(gl);
  LogCapture log;
  RendererConfig config;
  config.regularFont = "/nonexistent/fonts/Nope.ttf";
  auto renderer = GlRenderer::create(gl->meshes, config);
  ASSERT_NE(renderer, nullptr);  // the rest of the renderer works without the font
  EXPECT_TRUE(log.contains("/nonexistent/fonts/Nope.ttf"));
  DrawList list;
  list.text("Hello", TextStyle{}, {});
  list.text("Bold still works", TextStyle{24, true, 0, 0, TextAlign::Center}, {});
  const FrameStats stats = renderer->render(list, gl->camera(), gl->size());
  EXPECT_EQ(stats.overlayItems, 1u);
  EXPECT_EQ(renderer->textSize("Hello", TextStyle{}), glm::ivec2(0, 0));
  // Reported once at start, not once per frame.
  const size_t errors = log.count(LogLevel::Error);
  renderer->render(list, gl->camera(), gl->size());
  EXPECT_EQ(log.count(LogLevel::Error), errors);
}

// SDL_ttf is opened at run time, not with the program: a missing library or one without its
// functions gets one line naming it (texts then draw nothing); the real one opens by its names.
TEST(TextCache, TheTextLibraryOpensByNameAndAMissingOneIsNamed) {
  struct Case {
    const char* what;
    std::initializer_list<const char*> names;
    const char* named;  ///< in the error line; null when it opens
  };
  const Case cases[] = {
      {"no such library", {"libsnipdrop-no-such-ttf.so.0"}, "libsnipdrop-no-such-ttf.so.0"},
      {"a library without its functions", {"libm.so.6"}, "libm.so.6 has no TTF_Init"},
      {"the real one after a missing name", {"libsnipdrop-no-such-ttf.so.0", "libSDL2_ttf-2.0.so.0"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    const std::unique_ptr<TtfApi> ttf = TtfApi::open(c.names);
    EXPECT_EQ(ttf == nullptr, c.named != nullptr);
    if (c.named) {
      ASSERT_EQ(log.count(LogLevel::Error), 1u);
      EXPECT_TRUE(log.contains(c.named)) << log.lines()[0].text;
    } else {
      EXPECT_EQ(log.count(LogLevel::Error), 0u);
      ASSERT_NE(ttf->TTF_Init, nullptr);
      EXPECT_EQ(ttf->TTF_Init(), 0);
      ttf->TTF_Quit();
    }
  }
  EXPECT_NE(TtfApi::get(), nullptr);
}

// Texts rasterized before the renderer has a context (while another thread starts it) are
// uploaded at their first draw: the same pixels as texts rasterized in the frame, and none of
// them rasterized again.
TEST(TextCache, TextsPreparedWithoutAContextDrawAsTextsRasterizedInTheFrame) {
  GL_TEST_CONTEXT(gl);
  const TextStyle plain{24, false, 0, 0, TextAlign::Center};
  const TextStyle outlined{30, true, 3, 0, TextAlign::Center};
  DrawList list;
  list.text("Play", plain, {{60.0f, 80.0f}});
  list.text("Level 12", outlined, {{120.0f, 200.0f}, {0.5f, 0.5f}, 1.0f, 0.0f, {1, 1, 1, 1}, {0.2f, 0.1f, 0.3f, 1}});
  list.text("Play", plain, {{60.0f, 300.0f}});  // once more: one rasterization
  list.text("", plain, {{10.0f, 10.0f}});       // nothing to rasterize
  const PixelImage inFrame = gl->renderAndRead(list);

  auto prepared = GlRenderer::createUnstarted(gl->meshes);
  prepared->prepareTexts(list);
  EXPECT_EQ(prepared->textRasterizations(), 2u);
  ASSERT_TRUE(prepared->start({}));
  prepared->setEnvironment(gl->renderer->environment());
  const FrameStats stats = prepared->render(list, gl->camera(), gl->size());
  EXPECT_EQ(stats.textRasterizations, 0u);
  PixelImage shot;
  ASSERT_TRUE(prepared->readPixels(shot));
  EXPECT_EQ(shot.width, inFrame.width);
  EXPECT_TRUE(shot.rgba == inFrame.rgba) << "prepared texts draw other pixels";
  EXPECT_EQ(prepared->textRasterizations(), 2u);
}

}  // namespace
}  // namespace engine
