#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Prefab.h"
#include "game/levels/AResourcesManager.h"

/// The level loader: the stored level picks the template while the templates last; later levels
/// draw one at random from all but the first `ignoreFirstMapRandom`. The template of the level in
/// progress is kept until it is won, so a lost level is replayed on the same template.
class ResourcesManager : public AResourcesManager {
 public:
  static constexpr const char* PATH_MAP = "Maps/";

  int ignoreFirstMapRandom = 0;
  int numberMaps = 0;
  /// Template of the level in progress; empty when a new choice is due.
  std::shared_ptr<engine::Prefab> mapLast;

  std::shared_ptr<engine::Prefab> GetMap();
  /// Number of consecutively numbered templates Map0, Map1, ... in the levels folder.
  static int CountMaps(engine::ResourceFolder& folder);

 protected:
  void awake() override;

 private:
  std::shared_ptr<engine::Prefab> _GetMap(int num);

  std::vector<std::shared_ptr<engine::Prefab>> _maps;
};
