#pragma once

#include <memory>

#include "engine/assets/Prefab.h"
#include "game/levels/AResourcesManager.h"
#include "game/levels/LevelCatalogue.h"

/// The level loader: the stored level picks the template while the templates last; later levels
/// draw one at random from all but the first `ignoreFirstMapRandom`. The template of the level in
/// progress is kept until it is won, so a lost level is replayed on the same template.
///
/// The templates are those of the level catalogue, found when the loader wakes and loaded and
/// checked once, when first chosen: one that cannot be played is left out with one error line
/// naming its file, and the next one takes its place.
class ResourcesManager : public AResourcesManager {
 public:
  static constexpr const char* PATH_MAP = "Maps/";

  int ignoreFirstMapRandom = 0;
  /// Templates Map0 .. Map(numberMaps - 1) are looked at (0: every one present); once awake, the
  /// number of templates in the catalogue.
  int numberMaps = 0;
  /// Template of the level in progress; empty when a new choice is due.
  std::shared_ptr<engine::Prefab> mapLast;

  std::shared_ptr<engine::Prefab> GetMap();
  const LevelCatalogue& catalogue() const { return _maps; }
  /// Number of consecutively numbered templates Map0, Map1, ... in the levels folder.
  static int CountMaps(engine::ResourceFolder& folder);

 protected:
  void awake() override;

 private:
  std::shared_ptr<engine::Prefab> _GetMap(int num);

  LevelCatalogue _maps;
};
