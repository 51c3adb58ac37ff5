#include <gtest/gtest.h>

#include <glm/common.hpp>

#include "engine/graphics/CameraFit.h"

namespace engine {
namespace {

constexpr float kPortrait = 1248.0f / 2688.0f;

TEST(CameraFit, HoldsTheRectangleInTheBandBetweenTheInsets) {
  struct Case {
    const char* what;
    PlaneFitRequest request;
    float visibleHeight;
  };
  const Case cases[] = {
      // As wide as the screen allows: the width decides; 12.8 / (13/28) = 27.57.
      {"wide level", {{-6.4f, -9.8f}, {6.4f, 8.1f}, 0.18f, 0.13f, kPortrait}, 12.8f / kPortrait},
      // A narrow one: the band (69% of the screen) must hold its 17.9 units.
      {"narrow level", {{-3.0f, -9.8f}, {3.0f, 8.1f}, 0.18f, 0.13f, kPortrait}, 17.9f / 0.69f},
      {"no insets", {{-1.0f, -4.0f}, {1.0f, 4.0f}, 0.0f, 0.0f, kPortrait}, 8.0f},
      {"corners given the wrong way round", {{1.0f, 4.0f}, {-1.0f, -4.0f}, 0.0f, 0.0f, kPortrait}, 8.0f},
      {"insets past the screen are clamped", {{-1.0f, -1.0f}, {1.0f, 1.0f}, 0.7f, 0.7f, kPortrait}, 2.0f / 0.1f},
  };
  for (const Case& c : cases) {
    const PlaneFit fit = fitPlane(c.request);
    EXPECT_NEAR(fit.visibleHeight, c.visibleHeight, 1e-3f) << c.what;
    EXPECT_NEAR(fit.visibleWidth, fit.visibleHeight * c.request.aspect, 1e-3f) << c.what;
    const glm::vec2 lo = glm::min(c.request.min, c.request.max);
    const glm::vec2 hi = glm::max(c.request.min, c.request.max);
    // Every corner is on screen, the top below the top inset and the bottom above the bottom one.
    const float top = std::min(c.request.topInset, 0.9f);
    const float bottom = std::min(c.request.bottomInset, 0.9f - top);
    EXPECT_GE(screenShareOf(fit, hi.y), top - 1e-4f) << c.what;
    EXPECT_LE(screenShareOf(fit, lo.y), 1.0f - bottom + 1e-4f) << c.what;
    EXPECT_LE(fit.center.x - fit.visibleWidth / 2, lo.x + 1e-4f) << c.what;
    EXPECT_GE(fit.center.x + fit.visibleWidth / 2, hi.x - 1e-4f) << c.what;
    // And it sits in the middle of the band.
    EXPECT_NEAR(screenShareOf(fit, hi.y) - top, 1.0f - bottom - screenShareOf(fit, lo.y), 1e-4f) << c.what;
  }
}

TEST(CameraFit, ADegenerateRectangleStillGivesAView) {
  const PlaneFit fit = fitPlane({{2.0f, 3.0f}, {2.0f, 3.0f}, 0.0f, 0.0f, 0.0f});
  EXPECT_GT(fit.visibleHeight, 0.0f);
  EXPECT_GT(fit.visibleWidth, 0.0f);
  EXPECT_NEAR(fit.center.x, 2.0f, 1e-4f);
  EXPECT_NEAR(fit.center.y, 3.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
