#include <set>

#include "GameScene.h"
#include "engine/assets/Prefab.h"

namespace snipdrop::test {
namespace {

/// The level loader on its own: the scene is built but no frame runs, so the controller never
/// asks for a map and every GetMap below is the test's.
class ResourcesManagerTest : public GameScene {
 protected:
  std::string mapAtLevel(int level) {
    prefs.setInt("LEVEL1", level);
    loader->mapLast.reset();
    std::shared_ptr<engine::Prefab> t = loader->GetMap();
    return t ? t->rootName() : std::string("<none>");
  }
  int indexOf(const std::string& name) { return std::stoi(name.substr(3)); }
};

TEST_F(ResourcesManagerTest, LevelsUseTheTemplatesInOrderThenRandomOnesPastTheIgnoredFew) {
  build({.maps = 30, .ignoreFirstMapRandom = 5});
  EXPECT_EQ(loader->numberMaps, 30) << "counted from the templates present";
  EXPECT_EQ(mapAtLevel(1), "Map0");
  EXPECT_EQ(mapAtLevel(2), "Map1");
  EXPECT_EQ(mapAtLevel(30), "Map29");

  std::set<int> drawn;
  for (int i = 0; i < 400; ++i) {
    const int index = indexOf(mapAtLevel(31 + i % 7));
    ASSERT_GE(index, 5);
    ASSERT_LE(index, 29);
    drawn.insert(index);
  }
  EXPECT_EQ(drawn.size(), 25u) << "every index from 5 to 29 can be drawn";
}

TEST_F(ResourcesManagerTest, TheDrawComesFromTheWorldsGenerator) {
  build({.maps = 10, .ignoreFirstMapRandom = 2});
  auto draws = [&](uint32_t seed) {
    world->random().seed(seed);
    std::vector<std::string> out;
    for (int i = 0; i < 12; ++i) out.push_back(mapAtLevel(50));
    return out;
  };
  const auto a = draws(7);
  EXPECT_EQ(draws(7), a);
  EXPECT_NE(draws(8), a);
}

TEST_F(ResourcesManagerTest, TheHeldTemplateIsReturnedUntilItIsCleared) {
  build({.maps = 3});
  prefs.setInt("LEVEL1", 1);
  std::shared_ptr<engine::Prefab> first = loader->GetMap();
  ASSERT_NE(first, nullptr);
  prefs.setInt("LEVEL1", 3);
  EXPECT_EQ(loader->GetMap(), first) << "the stored level is not read while a template is held";
  EXPECT_EQ(loader->mapLast, first);

  loader->mapLast.reset();
  EXPECT_EQ(loader->GetMap()->rootName(), "Map2");
}

TEST_F(ResourcesManagerTest, EachTemplateIsReadOnce) {
  build({.maps = 2});
  std::shared_ptr<engine::Prefab> first = loader->GetMap();
  ASSERT_NE(first, nullptr);
  // Take the file away and empty the folder's cache: only the loader's own slot can answer now.
  files.remove("Maps/Map0.json");
  resources->setRoot(files.root());
  ASSERT_EQ(resources->load<engine::Prefab>("Maps/Map0"), nullptr);

  loader->mapLast.reset();
  EXPECT_EQ(loader->GetMap(), first);
}

TEST_F(ResourcesManagerTest, AMissingTemplateIsTriedAgainAtTheNextCall) {
  build({.maps = 2, .numberMaps = 3});
  prefs.setInt("LEVEL1", 3);
  EXPECT_EQ(loader->GetMap(), nullptr);
  files.writeMap(2);
  std::shared_ptr<engine::Prefab> later = loader->GetMap();
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->rootName(), "Map2");
}

TEST_F(ResourcesManagerTest, CountStopsAtTheFirstMissingNumber) {
  build({.maps = 3});
  files.writeMap(4);
  EXPECT_EQ(ResourcesManager::CountMaps(*resources), 3);
  EXPECT_EQ(loader->numberMaps, 3);
}

TEST_F(ResourcesManagerTest, NoTemplatesGivesNothingAndOneErrorLine) {
  build({.maps = 0});
  log.clear();
  EXPECT_EQ(loader->GetMap(), nullptr);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("Maps/"));
}

}  // namespace
}  // namespace snipdrop::test
