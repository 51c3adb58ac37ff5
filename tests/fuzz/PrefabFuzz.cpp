// The prefab and scene reader: any bytes as a template file, loaded through the resource folder
// (with nested templates beside it) and, when it loads, copied into a world that runs a frame.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "FuzzSupport.h"
#include "TestComponents.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/rope/RopeRegistration.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
  // First: the object registry must outlive the component prototypes this holds, so it is made
  // (and, being a static, destroyed) around them.
  size_t objectsBefore = engine::Object::liveCount();
  snipdrop::fuzz::QuietLog quiet;
  fs::path root;
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::ResourceFolder> folder;

  Setup() {
    root = snipdrop::fuzz::scratchFolder("prefab");
    fs::create_directories(root / "Prefabs");
    // Templates the input may nest: a small one, one with a rope, one that nests another.
    write("Prefabs/Inner.json", R"({"name": "Inner", "components": [{"type": "Probe", "speed": 1}],
                                    "children": [{"name": "C", "components": [{"type": "Marker"}]}]})");
    write("Prefabs/Rope.json", R"({"name": "RopeSolver", "components": [{"type": "RopeSolver"}],
      "children": [{"name": "Rope", "components": [{"type": "Rope", "particleCount": 8},
        {"type": "RopeAttachment", "target": {"ref": ""}, "mode": "Static", "particles": [0]}]}]})");
    write("Prefabs/Outer.json", R"({"children": [{"prefab": "Prefabs/Inner"}, {"prefab": "Prefabs/Inner"}]})");
    engine::test::registerTestComponents(registry);
    engine::registerRopeComponents(registry);
    folder = std::make_unique<engine::ResourceFolder>(root, registry);
  }
  ~Setup() {
    folder.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void write(const std::string& rel, std::string_view text) const {
    std::ofstream(root / rel, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  setup.write("Prefabs/Input.json", snipdrop::fuzz::asText(data, size));
  setup.folder->unloadUnused();  // read the file afresh; the fixed templates load again as needed
  std::shared_ptr<engine::Prefab> prefab = setup.folder->load<engine::Prefab>("Prefabs/Input");
  if (prefab) {
    engine::World world;
    if (prefab->isScene()) {
      prefab->instantiateRoots(world);
    } else {
      prefab->instantiate(world);
    }
    world.runFrame(1.0 / 60.0);
  }
  engine::test::Probe::awakeJournal.clear();
  return 0;
}
