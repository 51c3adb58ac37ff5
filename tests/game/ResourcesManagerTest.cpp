/*
 * Checks how the level loader turns the stored level number into a map template: which one a level
 * gets, when it is drawn at random, what is kept and how missing or unplayable files are passed
 * over. Templates are files in a temporary resource root; a test builds the scene on them, stores
 * a level and asks for the map. The loader holds on to its last template, so mapLast must be reset
 * before a new level takes effect. The log is checked too, for the lines naming what was left out.
 */
#include <filesystem>
#include <functional>
#include <set>

#include "GameScene.h"
#include "engine/assets/Prefab.h"
#include "game/levels/LevelCatalogue.h"

namespace snipdrop::test {
namespace {

/// The level loader on its own: the scene is built but no frame runs, so the controller never
/// asks for a map and every GetMap below is the test's.
class ResourcesManagerTest : public GameScene {
 protected:
  // Resets the held template, since GetMap would otherwise return it whatever the level is. The
  // template JSON gives its root no name, so the name compared by the tests follows the file, such
  // as "Map0".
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
  // Levels 31 to 37 all lie past the 30 templates, so each call draws from the 25 indices 5 to 29.
  // If the draw is even, 400 calls miss some index about twice in a million runs.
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
    // Level 50 is past the 10 templates, so each call makes a draw. Twelve in a row make it
    // unlikely that two seeds give the same list by chance.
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
  // The level 3 stored earlier takes effect only now, and picks index 2.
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
  // Compares pointers, so a second copy with the same content would not pass.
  EXPECT_EQ(loader->GetMap(), first);
}

TEST_F(ResourcesManagerTest, AMissingTemplateIsLeftOutWithOneLineNamingIt) {
  files.writeMap(0);
  files.writeMap(1);
  files.writeMap(3);
  // The templates were written by hand to leave a gap at 2, so the scene is asked to add none.
  build({.maps = 0});
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("Maps/Map2.json is missing"));
  EXPECT_EQ(loader->numberMaps, 3);
  EXPECT_EQ(mapAtLevel(2), "Map1");
  // Levels count through the templates that remain, 0, 1 and 3, so level 3 gets the third of them.
  EXPECT_EQ(mapAtLevel(3), "Map3") << "the next template takes the missing one's place";
}

TEST_F(ResourcesManagerTest, ASceneValuePastTheTemplatesReportsEachMissingOne) {
  // The scene claims four templates while two exist; indices 2 and 3 are each reported and the
  // count drops to 2.
  build({.maps = 2, .numberMaps = 4});
  EXPECT_EQ(loader->numberMaps, 2);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 2u);
  EXPECT_TRUE(log.contains("Maps/Map2.json is missing"));
  EXPECT_TRUE(log.contains("Maps/Map3.json is missing"));
}

/// Templates that are there but cannot be played: each is left out with one line naming its file
/// when it is first chosen, and the level is played on the next template.
struct BrokenTemplate {
  const char* name;
  std::function<void(TempResources&)> make;  ///< breaks Maps/Map1
  const char* line;
};

// Swaps the first match in a playable template, so each case differs from it in one spot. If
// nothing matches, the assertion leaves this function before the file is written and prints the
// text it looked for.
void withoutPart(TempResources& files, const std::string& from, const std::string& to) {
  std::string text = TempResources::levelTemplate();
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  files.write("Maps/Map1.json", text);
}

// Replacements put a harmless component where plain removal would leave bad JSON, so the intended
// rule is what fails. The inactive pin has all its parts and still gives the same line as a
// missing one.
const BrokenTemplate kBrokenTemplates[] = {
    {"NoPin", [](TempResources& f) { withoutPart(f, R"({"type": "MovablePin"})", R"({"type": "Map"})"); },
     "Maps/Map1.json has no MovablePin"},
    {"NoRope", [](TempResources& f) { withoutPart(f, R"({"type": "Rope", "particleCount": 4},)", ""); },
     "Maps/Map1.json has no Rope under its pin 'Pin'"},
    {"OneAttachment",
     [](TempResources& f) { withoutPart(f, R"({"type": "RopeAttachment", "mode": "Dynamic", "particles": [-1]})",
                                        R"({"type": "RopeSolver"})"); },
     "rope 'Rope' has 1 RopeAttachment, it needs two"},
    {"InactivePin", [](TempResources& f) { withoutPart(f, R"({"name": "Pin",)", R"({"name": "Pin", "active": false,)"); },
     "Maps/Map1.json has no MovablePin"},
    {"Unparsable", [](TempResources& f) { f.write("Maps/Map1.json", "{\"components\": ["); },
     "prefab Maps/Map1.json: JSON parse error"},
    {"HugeRope",
     [](TempResources& f) { withoutPart(f, R"("particleCount": 4)", R"("particleCount": 2000000000)"); },
     "field 'particleCount': 2000000000 is out of range [1, 4096]"},
};

// GoogleTest picks this overload up to print the parameter by name.
void PrintTo(const BrokenTemplate& b, std::ostream* os) { *os << b.name; }

class BrokenTemplates : public ResourcesManagerTest, public testing::WithParamInterface<BrokenTemplate> {};

TEST_P(BrokenTemplates, AreLeftOutWhenChosenAndTheNextTemplatePlays) {
  build({.maps = 3});
  // The file is broken after the scene was built, so the template still counts among the three. It
  // is found out when level 2 first chooses it: Map1 is dropped, Map2 takes its place and the
  // count becomes 2.
  GetParam().make(files);
  log.clear();
  EXPECT_EQ(mapAtLevel(1), "Map0");
  EXPECT_EQ(mapAtLevel(2), "Map2");
  ASSERT_EQ(log.count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains(GetParam().line)) << log.lines().front().text;
  EXPECT_TRUE(log.contains("Maps/Map1.json")) << log.lines().front().text;
  EXPECT_TRUE(log.contains("left out")) << log.lines().front().text;
  EXPECT_EQ(loader->numberMaps, 2);
  EXPECT_EQ(mapAtLevel(2), "Map2") << "once left out, it is not tried again";
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
}

INSTANTIATE_TEST_SUITE_P(Templates, BrokenTemplates, testing::ValuesIn(kBrokenTemplates),
                         [](const testing::TestParamInfo<BrokenTemplate>& p) { return std::string(p.param.name); });

TEST_F(ResourcesManagerTest, TheCatalogueBuiltAtOnceNamesEveryTemplateLeftOut) {
  files.writeMap(0);
  files.write("Maps/Map1.json", R"({"components": [{"type": "Map"}]})");
  // A folder carrying a template's file name, to check that mere existence is not enough.
  std::filesystem::create_directories(files.root() / "Maps/Map2.json");
  files.writeMap(4);
  const LevelCatalogue catalogue = LevelCatalogue::Build(*resources);
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_EQ(catalogue.entries()[0].index, 0);
  EXPECT_EQ(catalogue.entries()[1].index, 4);
  // Folder and missing entries come before templates rejected for their content, so Map1 is listed
  // last despite its lower number.
  ASSERT_EQ(catalogue.problems().size(), 3u);
  EXPECT_NE(catalogue.problems()[0].find("Maps/Map2.json is a folder"), std::string::npos);
  EXPECT_NE(catalogue.problems()[1].find("Maps/Map3.json is missing"), std::string::npos);
  EXPECT_NE(catalogue.problems()[2].find("Maps/Map1.json has no MovablePin"), std::string::npos);
}

TEST_F(ResourcesManagerTest, CountStopsAtTheFirstMissingNumber) {
  build({.maps = 3});
  // Added after the build with 3 absent, so the count must still end at 3, not reach the later
  // file.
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
