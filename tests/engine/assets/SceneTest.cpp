/*
 * Checks loadScene(), which replaces the world's ordinary root objects with those of a scene file.
 * SetUp puts one ordinary and one persistent object into the world, so the tests can see what a
 * load removes and what it spares. A failed load must leave the current scene as it was.
 */
#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "engine/assets/Scene.h"

namespace engine::test {
namespace {

// Keeps the order of the objects, so comparing the result also checks root order.
std::vector<std::string> names(const std::vector<GameObject*>& objects) {
  std::vector<std::string> out;
  for (GameObject* o : objects) out.push_back(o->name());
  return out;
}

struct SceneTest : AssetsFixture {
  GameObject* kept = nullptr;

  void SetUp() override {
    // The two roots refer to each other. With a list of roots, a path begins with a root's name,
    // as in "Canvas/Menu".
    files.write("Scenes/Main.json", R"({"roots": [
      {"name": "Game", "components": [{"type": "Probe", "label": "game", "target": {"ref": "Canvas/Menu"}}]},
      {"name": "Canvas", "children": [{"name": "Menu", "components": [{"type": "Probe", "peer": {"ref": "Game"}}]}]}
    ]})");
    world.createObject("Old");
    kept = &world.createObject("Keep");
    world.dontDestroyOnLoad(*kept);
  }
};

TEST_F(SceneTest, LoadingASceneReplacesTheRootsAndKeepsPersistentObjects) {
  ASSERT_TRUE(loadScene(world, *resources, "Scenes/Main")) << errors();
  EXPECT_EQ(names(world.rootObjects()), (std::vector<std::string>{"Game", "Canvas"}));
  EXPECT_EQ(names(world.allRoots()), (std::vector<std::string>{"Keep", "Game", "Canvas"}));
  EXPECT_EQ(Probe::awakeJournal, (std::vector<std::string>{"Game label=game target=Menu peer=-",
                                                           "Menu label= target=- peer=Game"}))
      << "references across roots are set before the first creation step";

  ASSERT_TRUE(loadScene(world, *resources, "Scenes/Main"));
  EXPECT_EQ(names(world.rootObjects()), (std::vector<std::string>{"Game", "Canvas"})) << "the old copy is gone";
  // The persistent Keep plus Game, Canvas and Menu; a leftover from the first load would raise the
  // count.
  EXPECT_EQ(world.objectCount(), 1u + 3u);
}

TEST_F(SceneTest, APlainTemplateLoadsAsASceneOfOneRoot) {
  // There is no "roots" key, so the document itself becomes the single root.
  files.write("Scenes/Single.json", R"({"name": "Only", "children": [{"name": "Child"}]})");
  ASSERT_TRUE(loadScene(world, *resources, "Scenes/Single"));
  EXPECT_EQ(names(world.rootObjects()), std::vector<std::string>{"Only"});
}

TEST_F(SceneTest, AMissingOrBrokenSceneLogsOneLineAndKeepsTheCurrentScene) {
  EXPECT_FALSE(loadScene(world, *resources, "Scenes/Nope"));
  ASSERT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("Scenes/Nope"));
  log.clear();
  // The JSON is well formed, but the component type cannot be resolved. Old surviving below shows
  // that the scene is checked before the world is emptied.
  files.write("Scenes/Broken.json", R"({"roots": [{"name": "X", "components": [{"type": "Missing"}]}]})");
  EXPECT_FALSE(loadScene(world, *resources, "Scenes/Broken"));
  ASSERT_EQ(log.count(LogLevel::Error), 1u) << errors();
  EXPECT_TRUE(log.contains("Scenes/Broken.json"));
  EXPECT_EQ(names(world.rootObjects()), std::vector<std::string>{"Old"});
}

}  // namespace
}  // namespace engine::test
