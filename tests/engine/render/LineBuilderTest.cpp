#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

#include "engine/render/LineBuilder.h"

namespace engine {
namespace {

struct Strip {
  std::vector<LineVertex> vertices;
  std::vector<uint32_t> indices;
};

Strip build(const std::vector<glm::vec3>& points, float width, bool closed = false, glm::vec3 eye = {0, 0, 10}) {
  Strip s;
  appendLineStrip(points, width, 0xffffffffu, closed, eye, s.vertices, s.indices);
  return s;
}

TEST(LineStrip, StraightLineHasTheWidthAndFacesTheCamera) {
  const Strip s = build({{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, 0.2f);
  ASSERT_EQ(s.vertices.size(), 6u);
  ASSERT_EQ(s.indices.size(), 12u);  // two segments, two triangles each
  for (size_t i = 0; i < s.vertices.size(); i += 2) {
    const glm::vec3 across = s.vertices[i].position - s.vertices[i + 1].position;
    EXPECT_NEAR(glm::length(across), 0.2f, 1e-5f);
    // The camera looks down -Z: the strip spreads in Y, not towards the camera.
    EXPECT_NEAR(across.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(s.vertices[i].across, 1.0f);
    EXPECT_FLOAT_EQ(s.vertices[i + 1].across, -1.0f);
  }
}

TEST(LineStrip, CornerMitreIsLimited) {
  // A right angle keeps the outer edge parallel at the full width; a hairpin is clamped.
  const Strip right = build({{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, 0.2f);
  const float miter = glm::length(right.vertices[2].position - right.vertices[3].position);
  EXPECT_NEAR(miter, 0.2f * std::sqrt(2.0f), 1e-4f);

  const Strip hairpin = build({{-1, 0, 0}, {0, 0, 0}, {-1, 0.01f, 0}}, 0.2f);
  for (const LineVertex& v : hairpin.vertices) {
    EXPECT_LE(glm::length(v.position - glm::vec3(0, 0, 0)), 1.0f + 0.2f * 2.0f);
  }
  const float clamped = glm::length(hairpin.vertices[2].position - hairpin.vertices[3].position);
  EXPECT_LE(clamped, 0.2f * 2.0f + 1e-4f);
}

TEST(LineStrip, RepeatedAndDegeneratePointsStayFinite) {
  const std::vector<std::vector<glm::vec3>> inputs = {
      {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},           // repeated first point
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}},  // repeated middle point
      {{2, 2, 2}, {2, 2, 2}},                        // nothing but one spot
      {{0, 0, 0}, {0, 0, 5}},                        // pointing straight at the camera
  };
  for (const auto& points : inputs) {
    const Strip s = build(points, 0.1f);
    ASSERT_EQ(s.vertices.size(), points.size() * 2);
    for (const LineVertex& v : s.vertices) {
      EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
    }
  }
}

TEST(LineStrip, ClosedLoopJoinsTheEnds) {
  const std::vector<glm::vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  EXPECT_EQ(build(square, 0.1f, false).indices.size(), 3u * 6u);
  const Strip loop = build(square, 0.1f, true);
  EXPECT_EQ(loop.indices.size(), 4u * 6u);
  // Every corner of a closed square is mitred, the first one too.
  EXPECT_NEAR(glm::length(loop.vertices[0].position - loop.vertices[1].position), 0.1f * std::sqrt(2.0f), 1e-4f);
}

TEST(LineStrip, AppendsAfterEarlierStrips) {
  Strip s;
  appendLineStrip(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}}, 0.1f, 0, false, {0, 0, 10}, s.vertices, s.indices);
  appendLineStrip(std::vector<glm::vec3>{{0, 1, 0}, {1, 1, 0}}, 0.1f, 0, false, {0, 0, 10}, s.vertices, s.indices);
  ASSERT_EQ(s.vertices.size(), 8u);
  for (size_t i = 6; i < 12; ++i) EXPECT_GE(s.indices[i], 4u);
  // Too few points or no width add nothing.
  appendLineStrip(std::vector<glm::vec3>{{0, 0, 0}}, 0.1f, 0, false, {0, 0, 10}, s.vertices, s.indices);
  appendLineStrip(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}}, 0.0f, 0, false, {0, 0, 10}, s.vertices, s.indices);
  EXPECT_EQ(s.vertices.size(), 8u);
}

TEST(PackColor, RedInTheLowestByteAndClamped) {
  EXPECT_EQ(packColor({1, 0, 0, 1}), 0xff0000ffu);
  EXPECT_EQ(packColor({0, 0, 1, 0}), 0x00ff0000u);
  EXPECT_EQ(packColor({2, -1, 0.5f, 1}), 0xff8000ffu);
}

}  // namespace
}  // namespace engine
