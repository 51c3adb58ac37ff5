/*
 * Checks how MeshLibrary hands out mesh ids: built-in shapes have their own, equal requests share
 * one, and refused input yields an id that tests false plus a log line. Each test builds its own
 * library, so counts and ids do not carry over, and no GL context is needed.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/render/MeshLibrary.h"

namespace engine {
namespace {

TEST(MeshLibrary, BuiltInShapesHaveDistinctIds) {
  MeshLibrary library;
  const Primitive all[] = {Primitive::Cube, Primitive::Sphere, Primitive::Cylinder,
                           Primitive::Quad, Primitive::Capsule, Primitive::SawDisc};
  for (Primitive a : all) {
    ASSERT_TRUE(library.primitive(a));
    ASSERT_NE(library.find(library.primitive(a)), nullptr);
    for (Primitive b : all) {
      if (a != b) {
        EXPECT_NE(library.primitive(a), library.primitive(b));
      }
    }
  }
}

TEST(MeshLibrary, CapsulesAreSharedBySize) {
  MeshLibrary library;
  const uint32_t before = library.count();
  const MeshId a = library.capsule(0.2f, 1.0f);
  const MeshId b = library.capsule(0.2f, 1.0f + 1e-6f);  // float noise: the same capsule
  const MeshId c = library.capsule(0.2f, 1.5f);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Three requests add two meshes, since b resolved to the one made for a.
  EXPECT_EQ(library.count(), before + 2);
  // Too short is raised to the sphere of that radius, which is also shared.
  EXPECT_EQ(library.capsule(0.3f, 0.1f), library.capsule(0.3f, 0.6f));
  // Asking for 16 teeth returns the built-in disc instead of building a second one.
  EXPECT_EQ(library.sawDisc(16), library.primitive(Primitive::SawDisc));
}

TEST(MeshLibrary, RefusesBadInputWithALogLine) {
  MeshLibrary library;
  LogCapture log;
  EXPECT_FALSE(library.capsule(0.0f, 1.0f));
  EXPECT_FALSE(library.capsule(-1.0f, 1.0f));
  EXPECT_FALSE(library.capsule(std::numeric_limits<float>::quiet_NaN(), 1.0f));
  EXPECT_FALSE(library.capsule(0.5f, std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(library.sawDisc(2));
  EXPECT_FALSE(library.sawDisc(1000));
  // One error for each of the six refusals above, no more and no fewer.
  EXPECT_EQ(log.count(LogLevel::Error), 6u);

  log.clear();
  MeshData outOfRange;
  outOfRange.vertices.resize(3);
  // Three vertices allow indices 0 to 2, so 3 is the first value out of range.
  outOfRange.indices = {0, 1, 3};
  EXPECT_FALSE(library.add(outOfRange, "broken-ramp"));
  EXPECT_TRUE(log.contains("broken-ramp"));
  MeshData partial;
  partial.vertices.resize(3);
  // Two indices do not make a whole triangle, although both are in range.
  partial.indices = {0, 1};
  EXPECT_FALSE(library.add(partial, "half-triangle"));
  EXPECT_TRUE(log.contains("half-triangle"));
}

TEST(MeshLibrary, AddedMeshesAreFoundAndUnknownIdsAreNot) {
  MeshLibrary library;
  MeshData tri;
  tri.vertices = {{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}};
  tri.indices = {0, 1, 2};
  const MeshId id = library.add(tri, "triangle");
  ASSERT_TRUE(id);
  ASSERT_NE(library.find(id), nullptr);
  EXPECT_EQ(library.find(id)->indices.size(), 3u);
  EXPECT_EQ(library.find(MeshId{}), nullptr);
  // A default id finds nothing, and neither does a number beyond the count of meshes held; find
  // answers both with null.
  EXPECT_EQ(library.find(MeshId{library.count() + 1}), nullptr);
}

}  // namespace
}  // namespace engine
