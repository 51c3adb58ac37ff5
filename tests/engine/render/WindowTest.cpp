#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "engine/render/WindowSize.h"

namespace engine {
namespace {

TEST(Window, OpensAtTheAskedSizeWithAGlContext) {
  GL_TEST_CONTEXT(gl);
  EXPECT_EQ(gl->window->size(), glm::ivec2(test::GlTestContext::kWidth, test::GlTestContext::kHeight));
  EXPECT_EQ(gl->window->drawableSize(), gl->window->size());  // no high-density scaling offscreen
  EXPECT_FALSE(gl->renderer->deviceName().empty());
}

TEST(Window, DefaultSizeIsPortraitAndFitsTheDisplay) {
  GL_TEST_CONTEXT(gl);
  // A second window next to the shared one; it takes over the current context until closed.
  WindowConfig config;
  config.hidden = true;
  auto window = Window::create(config);
  ASSERT_NE(window, nullptr);
  const glm::ivec2 size = window->size();
  EXPECT_LT(size.x, size.y);
  EXPECT_NEAR(static_cast<double>(size.x) / size.y, double(kPortraitAspectWidth) / kPortraitAspectHeight, 0.01);
  window.reset();
  EXPECT_TRUE(gl->window->makeCurrent());
}

}  // namespace
}  // namespace engine
