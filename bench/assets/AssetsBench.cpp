// Prefab costs: instantiating a 200-object template (goal: 1 ms or less) and loading one cold.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { Static, Moving };

class Part : public engine::Behaviour {
 public:
  float speed = 0;
  glm::vec3 offset{0};
  glm::vec4 colour{1};
  Kind kind = Kind::Static;
  engine::Ref<engine::GameObject> target;
};

class Group : public engine::Component {
 public:
  int index = 0;
  std::vector<engine::Ref<Part>> parts;
};

// The strings are the JSON keys that part() and BenchAssets write, so a rename has to be made in
// both places.
void registerTypes(engine::ComponentRegistry& r) {
  r.add<Part>("Part", [](Part& c, engine::FieldReader& f) {
    f("speed", c.speed);
    f("offset", c.offset);
    f("colour", c.colour);
    f("kind", c.kind, {{"Static", Kind::Static}, {"Moving", Kind::Moving}});
    f("target", c.target);
  });
  r.add<Group>("Group", [](Group& c, engine::FieldReader& f) {
    f("index", c.index);
    f("parts", c.parts);
  });
}

// Builds the JSON of one Part. target goes into the ref string as it is: a name, a slash path or
// nothing.
std::string part(const std::string& target) {
  return R"({"type": "Part", "speed": 1.5, "offset": [0, 1, 0], "colour": [1, 0.5, 0.2], "kind": "Moving",
             "target": {"ref": ")" +
         target + R"("}})";
}

/// Prefabs/Group: a group object with 10 leaves (11 objects); Prefabs/Level: a root, a track and
/// 18 group copies = 200 objects, 219 components, about 1,000 field values.
struct BenchAssets {
  fs::path dir;
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::ResourceFolder> resources;

  BenchAssets() {
    // mkdtemp overwrites the six X in place, hence a writable string that is copied to dir only
    // after the call.
    std::string pattern = (fs::temp_directory_path() / "snipdrop-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
    fs::create_directories(dir / "Prefabs");
    std::string group = R"({"name": "Group", "components": [{"type": "Group", "index": 3, "parts": [)";
    // Lists ten references, Leaf0 to Leaf9, to the children written by the next loop, so the names
    // must agree. The test on i puts a comma before each one but the first.
    for (int i = 0; i < 10; ++i) group += std::string(i ? ", " : "") + R"({"ref": "Leaf)" + std::to_string(i) + "\"}";
    group += "]}, " + part("") + R"(], "children": [)";
    for (int i = 0; i < 10; ++i) {
      group += std::string(i ? ", " : "") + R"({"name": "Leaf)" + std::to_string(i) + R"(", "position": [)" +
               std::to_string(i) + R"(, 0, 0], "components": [)" + part("") + "]}";
    }
    group += "]}";
    std::ofstream(dir / "Prefabs" / "Group.json") << group;

    // The root points to its child Track, and Track to Leaf3 inside the copy named Group0, so the
    // template also has a reference that reaches into a nested prefab.
    std::string level = R"({"name": "Level", "components": [)" + part("Track") +
                        R"(], "children": [{"name": "Track", "components": [)" + part("Group0/Leaf3") + "]}";
    // Copy 5 is named Group5, sits at [0, 5, 0] and carries index 5. With 11 objects each, 18
    // copies give 198; the root and Track make the 200 that the first benchmark insists on.
    for (int g = 0; g < 18; ++g) {
      level += R"(, {"prefab": "Prefabs/Group", "name": "Group)" + std::to_string(g) + R"(", "position": [0, )" +
               std::to_string(g) + R"(, 0], "components": [{"type": "Group", "index": )" + std::to_string(g) + "}]}";
    }
    level += "]}";
    std::ofstream(dir / "Prefabs" / "Level.json") << level;

    registerTypes(registry);
    resources = std::make_unique<engine::ResourceFolder>(dir, registry);
  }
  ~BenchAssets() {
    // Lets go of the resources before their files are deleted.
    resources.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_Instantiate200ObjectPrefab(benchmark::State& state) {
  BenchAssets assets;
  auto prefab = assets.resources->load<engine::Prefab>("Prefabs/Level");
  // Without this test a changed template would time a different amount of work under the same
  // name.
  if (!prefab || prefab->nodeCount() != 200) {
    state.SkipWithError("the benchmark template did not load with 200 objects");
    return;
  }
  engine::World world;
  for (auto _ : state) {
    engine::GameObject* copy = prefab->instantiate(world, nullptr);
    benchmark::DoNotOptimize(copy);
    // Stops the clock so that the clean-up is not counted as instantiation.
    state.PauseTiming();
    // Destroyed the normal way; the frame also compacts the world's behaviour lists, which
    // would otherwise grow with every copy and slow the destruction down.
    world.destroy(*copy);
    world.runFrame(0.0);
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(prefab->nodeCount());
}
// Shown in microseconds, so the goal of 1 ms reads as 1000.
BENCHMARK(BM_Instantiate200ObjectPrefab)->Unit(benchmark::kMicrosecond);

// Releasing and unloading are inside the timed part too. Cold refers to the resource folder:
// nothing here clears the operating system's file cache.
void BM_Load200ObjectPrefabCold(benchmark::State& state) {
  BenchAssets assets;
  for (auto _ : state) {
    auto prefab = assets.resources->load<engine::Prefab>("Prefabs/Level");
    benchmark::DoNotOptimize(prefab);
    // The local handle goes first, so that it does not keep the level in use when unloadUnused
    // runs.
    prefab.reset();
    // Drop the level and its nested group so that each iteration reads, parses and compiles both.
    assets.resources->unloadUnused();
  }
}
BENCHMARK(BM_Load200ObjectPrefabCold)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
