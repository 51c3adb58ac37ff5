#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "TempAssets.h"
#include "TestComponents.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::test {

/// A resource folder on a temporary directory with the test components registered, a world,
/// and a capture of the log. Members are declared so that templates die before the registry.
struct AssetsFixture : ::testing::Test {
  TempAssets files;
  ComponentRegistry registry;
  std::unique_ptr<ResourceFolder> resources;
  World world;
  LogCapture log;

  AssetsFixture() {
    registerTestComponents(registry);
    resources = std::make_unique<ResourceFolder>(files.root(), registry);
    Probe::awakeJournal.clear();
  }

  std::shared_ptr<Prefab> prefab(const std::string& path) { return resources->load<Prefab>(path); }

  /// The first child named `name` at any depth below `root` (pre-order), or nullptr.
  static GameObject* find(GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (GameObject* c : root->children()) {
      if (c->name() == name) return c;
      if (GameObject* g = find(c, name)) return g;
    }
    return nullptr;
  }

  std::string errors() const {
    std::string out;
    for (const auto& l : log.lines()) {
      if (l.level == LogLevel::Error) out += l.text + "\n";
    }
    return out;
  }
};

}  // namespace engine::test
