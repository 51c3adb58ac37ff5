#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <tuple>

#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SceneCamera.h"

#include "OffscreenScene.h"

namespace engine {
namespace {

MeshRenderer& part(GameObject& o, Primitive shape, glm::vec4 color, glm::vec3 offset, bool merge, float outline) {
  auto& r = o.addComponent<MeshRenderer>();
  r.primitive = shape;
  r.meshOffset = offset;
  r.meshScale = glm::vec3(0.5f);
  r.merge = merge;
  auto material = std::make_shared<Material>();
  material->color = color;
  material->outline = outline;
  r.setSharedMaterials({material});
  return r;
}

// Parts of one object marked to merge become one draw with their colours in the vertices; a part
// that does not merge still draws on its own.
TEST(MergedMesh, PartsOfAnObjectDrawAsOneMeshWithTheirColours) {
  test::OffscreenScene scene;
  if (!scene.graphics.rendering()) GTEST_SKIP() << "no OpenGL 3.3 context here";
  World& world = scene.world;
  GraphicsSystem& graphics = scene.graphics;
  GameObject& body = world.createObject("Body");
  body.transform().setPosition({1, 2, 0});
  part(body, Primitive::Sphere, {1, 0, 0, 1}, {0, 1, 0}, true, 0.05f);
  part(body, Primitive::Cube, {0, 0, 1, 1}, {0, -1, 0}, true, 0.0f);
  part(body, Primitive::Sphere, {0, 1, 0, 1}, {2, 0, 0}, false, 0.0f);
  world.runFrame(1.0 / 60.0);

  const auto& items = graphics.drawList().meshes();
  ASSERT_EQ(items.size(), 2u) << "one merged mesh and the part of its own";
  const MeshItem* merged = nullptr;
  for (const MeshItem& i : items) {
    if (i.material.color == glm::vec4(1.0f)) merged = &i;
  }
  ASSERT_NE(merged, nullptr) << "the merged mesh draws white: its colours are in its vertices";
  EXPECT_EQ(merged->material.outline, 0.05f) << "the widest outline of its parts";
  const MeshData* data = graphics.meshes().find(merged->mesh);
  ASSERT_NE(data, nullptr);
  const size_t sphere = graphics.meshes().find(graphics.meshes().primitive(Primitive::Sphere))->vertices.size();
  const size_t cube = graphics.meshes().find(graphics.meshes().primitive(Primitive::Cube))->vertices.size();
  EXPECT_EQ(data->vertices.size(), sphere + cube);
  std::set<std::tuple<float, float, float, float>> colours;
  for (const MeshVertex& v : data->vertices) colours.insert({v.color.r, v.color.g, v.color.b, v.color.a});
  // Red with its outline on, blue with it off.
  EXPECT_EQ(colours, (std::set<std::tuple<float, float, float, float>>{{1, 0, 0, 1}, {0, 0, 1, 0}}));
  // Each part sits where its own offset put it, inside the object.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : data->vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  EXPECT_NEAR(lo.y, -1.25f, 1e-4f);
  EXPECT_NEAR(hi.y, 1.25f, 1e-4f);
  EXPECT_EQ(glm::vec3(merged->model[3]), glm::vec3(1, 2, 0)) << "drawn with the object's own placement";
  // What the renderers cover in the world: every vertex once, the merged ones with the first part.
  std::vector<glm::vec3> covered;
  std::vector<MeshRenderer*> renderers;
  body.getComponents(renderers);
  for (MeshRenderer* r : renderers) graphics.appendWorldVertices(*r, covered);
  EXPECT_EQ(covered.size(), 2 * sphere + cube);
}

}  // namespace
}  // namespace engine
