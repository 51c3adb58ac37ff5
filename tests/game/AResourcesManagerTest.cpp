/*
 * Checks the loading helpers of AResourcesManager against real files in a temporary folder. The
 * fixture provides a ResourceFolder on that folder, a hub whose activeLogs value switches the load
 * log, and the loader under test. Each test writes its files first, then calls the loader and
 * compares the returned resources with the captured log lines.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "GameTestSupport.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/Registration.h"
#include "game/levels/AResourcesManager.h"
#include "services/hub/PGManager.h"

namespace snipdrop::test {

struct Tuning {
  int lives = 0;
  float speed = 0.0f;
};
// This form of the macro gives no defaults: a missing field or a value of the wrong type throws
// during conversion.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Tuning, lives, speed)

namespace {

/// The loader base on a temporary resource root, with a hub whose log switch the tests set.
class AResourcesManagerTest : public ::testing::Test {
 protected:
  AResourcesManagerTest() {
    registerGameComponents(registry);
    resources = std::make_unique<engine::ResourceFolder>(files.root(), registry);
    world.provide<engine::ResourceFolder>(resources.get());
    engine::GameObject& h = world.createDetached("PGManager");
    hub = &h.addComponent<PGManager>();
    world.attach(h, nullptr);
    // Only this category is on, and the tests that expect a "load !" line depend on it.
    hub->pgConfig.activeLogs = PGLogCategories::LDResourceLoad;
    loader = &world.createObject("Loader").addComponent<AResourcesManager>();
    log.clear();
  }

  // Members die in reverse order: the world goes before the resources it was handed by raw
  // pointer, and the files go last.
  TempResources files;
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::ResourceFolder> resources;
  engine::LogCapture log;
  engine::World world;
  PGManager* hub = nullptr;
  AResourcesManager* loader = nullptr;
};

TEST_F(AResourcesManagerTest, LoadIteratorStopsAtTheFirstMissingNumber) {
  // Each file holds its own path as text, so the content tells which file was loaded. Number 3 is
  // left out on purpose.
  for (const char* f : {"Texts/Tip0.txt", "Texts/Tip1.txt", "Texts/Tip2.txt", "Texts/Tip4.txt"}) files.write(f, f);
  auto tips = loader->LoadIterator<engine::TextAsset>("Texts/Tip");
  ASSERT_EQ(tips.size(), 3u);
  EXPECT_EQ(tips[2]->text, "Texts/Tip2.txt");
  // Counting from 1 finds Tip1 and Tip2, then stops at the same gap.
  EXPECT_EQ(loader->LoadIterator<engine::TextAsset>("Texts/Tip", 1).size(), 2u);
  EXPECT_TRUE(log.contains("[Ludora - Ressource Loader] [Texts/Tip] : 3 TextAsset load !"));
}

// Entries are keyed by file stem without the folder, so the two cut files share one key and the
// logged count is 2 for three files.
TEST_F(AResourcesManagerTest, LoadDictionaryKeepsTheLastOfTwoSameNames) {
  files.write("Sounds/a/cut.txt", "first");
  files.write("Sounds/b/cut.txt", "second");
  files.write("Sounds/b/win.txt", "win");
  auto sounds = loader->LoadDictionary<engine::TextAsset>("Sounds");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds.at("cut")->text, "second");
  EXPECT_EQ(sounds.at("win")->text, "win");
  EXPECT_TRUE(log.contains("[Sounds] : 2 TextAsset load !"));
}

TEST_F(AResourcesManagerTest, TheLoadLogFollowsTheHubsSwitch) {
  files.write("Texts/Tip0.txt", "x");
  hub->pgConfig.activeLogs = PGLogCategories::LDRequests;
  loader->LoadIterator<engine::TextAsset>("Texts/Tip");
  loader->LoadDictionary<engine::TextAsset>("Texts");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AResourcesManagerTest, LoadJsonParsesTextIntoTheType) {
  files.write("Config/tuning.json", R"({"lives": 3, "speed": 1.5})");
  files.write("Config/broken.json", R"({"lives": )");
  // Valid JSON, but "three" does not convert to int; broken.json fails earlier, in parsing.
  files.write("Config/wrong.json", R"({"lives": "three", "speed": 1})");

  std::optional<Tuning> t = loader->LoadJson<Tuning>("Config/tuning");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->lives, 3);
  EXPECT_EQ(t->speed, 1.5f);

  EXPECT_FALSE(loader->LoadJson<Tuning>("Config/absent"));
  EXPECT_TRUE(log.contains("[JSON]: Config/absent not found !"));
  // Drops the "not found" line so that the count below covers just the two bad files.
  log.clear();
  EXPECT_FALSE(loader->LoadJson<Tuning>("Config/broken"));
  EXPECT_FALSE(loader->LoadJson<Tuning>("Config/wrong"));
  EXPECT_EQ(log.count(engine::LogLevel::Error), 2u);
}

TEST_F(AResourcesManagerTest, UnloadUnusedIsDeferredToTheNextFrameStep) {
  files.write("Texts/Tip0.txt", "x");
  ASSERT_NE(loader->Load<engine::TextAsset>("Texts/Tip0"), nullptr);  // cached, held by nobody
  std::shared_ptr<engine::TextAsset> held = loader->Load<engine::TextAsset>("Texts/Tip0");
  files.write("Texts/Tip1.txt", "y");
  ASSERT_NE(loader->Load<engine::TextAsset>("Texts/Tip1"), nullptr);
  ASSERT_EQ(resources->cachedCount(), 2u);

  loader->UnloadUnusedAssets();
  loader->UnloadUnusedAssets();
  EXPECT_EQ(resources->cachedCount(), 2u) << "nothing is released inside the call";
  world.runFrame(kFrame);  // the loader's start; its first frame step runs in this frame too
  EXPECT_EQ(resources->cachedCount(), 1u) << "the held resource stays";
  // Pointer equality shows that the cache still hands out the same instance instead of reading the
  // file again.
  EXPECT_EQ(loader->Load<engine::TextAsset>("Texts/Tip0"), held);
}

}  // namespace
}  // namespace snipdrop::test
