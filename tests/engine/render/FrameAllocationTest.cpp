/*
 * Checks that a renderer which has already drawn a few frames makes no counted allocation on later
 * ones. The same DrawList is cleared and refilled for each frame, so storage gained during the
 * warm-up can be used again.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "tests/support/AllocationCounter.h"
#include "GlTestContext.h"

namespace engine {
namespace {

void buildFrame(DrawList& list, const MeshLibrary& meshes, int frame) {
  list.clear();
  // Cubes and capsules alternate, 20 of each, and every fifth material is half transparent, 8 in
  // all, so opaque and translucent meshes both occur.
  for (int i = 0; i < 40; ++i) {
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), {0.1f * static_cast<float>(i % 8), 0.2f * static_cast<float>(i / 8), 0.0f});
    const Material material{{0.5f, 0.6f, 0.7f, i % 5 == 0 ? 0.5f : 1.0f}, 0.0f, false};
    list.mesh(meshes.primitive(i % 2 ? Primitive::Cube : Primitive::Capsule), model, material);
  }
  glm::vec3 rope[20];
  for (int i = 0; i < 20; ++i) rope[i] = {0.05f * static_cast<float>(i), 0.1f * static_cast<float>(frame % 7), 0.0f};
  list.polyline(rope, 0.05f, {0.7f, 0.5f, 0.3f, 1.0f});
  for (int i = 0; i < 100; ++i) list.particle(Particle{{0.01f * static_cast<float>(i), 0.0f, 0.5f}, 0.05f});
  for (int i = 0; i < 10; ++i) list.rect({{20.0f * static_cast<float>(i), 30.0f}, {15.0f, 15.0f}, 0.1f, 3.0f}, {1, 1, 1, 0.8f});
  list.text("Level 5", TextStyle{28, true, 2, 0, TextAlign::Center}, TextPlacement{{120.0f, 40.0f}});
  // A label whose value alternates between two strings: both stay cached.
  list.text(frame % 2 ? "Coins 10" : "Coins 11", TextStyle{}, TextPlacement{{120.0f, 90.0f}});
}

TEST(FrameAllocation, WarmFrameAllocatesNothing) {
  GL_TEST_CONTEXT(gl);
  DrawList list;
  // Four frames show both label strings twice (odd and even frames) before counting starts.
  for (int frame = 0; frame < 4; ++frame) {
    buildFrame(list, gl->meshes, frame);
    gl->renderer->render(list, gl->camera(), gl->size());
  }
  const Camera camera = gl->camera();
  const glm::ivec2 size = gl->size();
  // Counting starts after the camera and size are fetched, so only list building and rendering
  // fall between the two readings.
  const uint64_t before = allocationCount();
  for (int frame = 4; frame < 12; ++frame) {
    buildFrame(list, gl->meshes, frame);
    gl->renderer->render(list, camera, size);
  }
  EXPECT_EQ(allocationCount() - before, 0u);
}

}  // namespace
}  // namespace engine
