#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "engine/render/Primitives.h"

namespace engine {
namespace {

struct ShapeCase {
  std::string name;
  std::function<MeshData()> make;
  glm::vec3 min;
  glm::vec3 max;
  float tolerance = 1e-4f;
};

class PrimitiveShapes : public ::testing::TestWithParam<ShapeCase> {};

void expectNear(glm::vec3 a, glm::vec3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_P(PrimitiveShapes, TrianglesAreValidAndFaceOutwards) {
  const MeshData mesh = GetParam().make();
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  for (uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
  for (const MeshVertex& v : mesh.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);

  // Counter-clockwise winding means the face normal agrees with the vertex normals; a
  // flipped triangle would be culled and leave a hole.
  int flipped = 0;
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const MeshVertex& a = mesh.vertices[mesh.indices[t]];
    const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
    const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(face) < 1e-9f) continue;  // pole or zero-length straight part
    const glm::vec3 normal = a.normal + b.normal + c.normal;
    if (glm::dot(face, normal) <= 0.0f) ++flipped;
  }
  EXPECT_EQ(flipped, 0);

  expectNear(mesh.boundsMin(), GetParam().min, GetParam().tolerance, "min");
  expectNear(mesh.boundsMax(), GetParam().max, GetParam().tolerance, "max");
}

INSTANTIATE_TEST_SUITE_P(
    All, PrimitiveShapes,
    ::testing::Values(
        ShapeCase{"cube", [] { return makeCube(); }, glm::vec3(-0.5f), glm::vec3(0.5f)},
        ShapeCase{"sphere", [] { return makeSphere(); }, glm::vec3(-0.5f), glm::vec3(0.5f)},
        ShapeCase{"cylinder", [] { return makeCylinder(); }, glm::vec3(-0.5f), glm::vec3(0.5f)},
        ShapeCase{"quad", [] { return makeQuad(); }, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
        ShapeCase{"capsule", [] { return makeCapsule(0.3f, 2.0f); }, {-0.3f, -1.0f, -0.3f}, {0.3f, 1.0f, 0.3f}},
        // Shorter than its diameter: raised to a sphere.
        ShapeCase{"capsule_short", [] { return makeCapsule(0.5f, 0.2f); }, glm::vec3(-0.5f), glm::vec3(0.5f)},
        // Tips fall between the axes, so the box is a little inside the tip circle.
        ShapeCase{"saw", [] { return makeSawDisc(12); }, {-0.5f, -0.5f, -0.04f}, {0.5f, 0.5f, 0.04f}, 0.01f}),
    [](const ::testing::TestParamInfo<ShapeCase>& shape) { return shape.param.name; });

TEST(SawDisc, HasOneTipPerTooth) {
  for (int teeth : {3, 8, 16, 40}) {
    const MeshData mesh = makeSawDisc(teeth);
    std::set<std::pair<long, long>> tips;
    for (const MeshVertex& v : mesh.vertices) {
      if (std::abs(glm::length(glm::vec2(v.position)) - 0.5f) < 1e-4f) {
        tips.insert({std::lround(v.position.x * 1e4f), std::lround(v.position.y * 1e4f)});
      }
    }
    EXPECT_EQ(tips.size(), static_cast<size_t>(teeth)) << teeth << " teeth";
  }
}

TEST(Capsule, StraightPartKeepsTheRadius) {
  // Both ends of the straight part (y = +-1.25 for radius 0.25, height 3) are full circles of
  // the radius: the half-spheres meet the straight part without a step.
  const MeshData mesh = makeCapsule(0.25f, 3.0f);
  int top = 0;
  int bottom = 0;
  for (const MeshVertex& v : mesh.vertices) {
    if (std::abs(std::abs(v.position.y) - 1.25f) < 1e-4f) {
      EXPECT_NEAR(glm::length(glm::vec2(v.position.x, v.position.z)), 0.25f, 1e-4f);
      EXPECT_NEAR(v.normal.y, 0.0f, 1e-4f);
      (v.position.y > 0.0f ? top : bottom) += 1;
    }
  }
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
}

}  // namespace
}  // namespace engine
