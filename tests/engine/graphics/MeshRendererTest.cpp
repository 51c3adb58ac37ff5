#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"

namespace engine {
namespace {

// Changing a renderer's own materials never reaches materials other renderers share, also when
// its shared materials were replaced after it made its copies.
TEST(MeshRendererMaterials, OwnCopiesLeaveSharedMaterialsAlone) {
  World world;
  auto& r = world.createObject("Trap").addComponent<MeshRenderer>();
  auto first = std::make_shared<Material>();
  first->color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
  r.setSharedMaterials({first});
  r.materials().front()->color = glm::vec4(0.5f);
  EXPECT_EQ(first->color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));

  auto second = std::make_shared<Material>();
  second->color = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
  r.setSharedMaterials({second});
  r.materials().front()->color = glm::vec4(0.5f);
  EXPECT_EQ(second->color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f)) << "new shared materials are copied again";
  EXPECT_EQ(r.materials().front()->color, glm::vec4(0.5f));
}

}  // namespace
}  // namespace engine
