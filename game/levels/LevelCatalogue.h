#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/assets/ResourceFolder.h"

/// The level templates that can be played: Maps/Map0, Map1, ... in number order. A template that
/// is missing, unreadable, outside the resource folder, broken, or without what a level needs is
/// left out with one error line naming its file, so the levels after it move up one template and
/// no level is ever played on a silent substitute. Files are looked for at once; each template is
/// loaded and checked when it is first asked for (Build does all of them at once).
class LevelCatalogue {
 public:
  /// Most templates a catalogue holds (and highest number + 1 it looks at).
  static constexpr int MAX_MAPS = 10000;

  struct Entry {
    int index = 0;                        ///< the N of Maps/MapN
    std::shared_ptr<engine::Prefab> map;  ///< empty until loaded
  };

  /// Looks at Maps/Map0 up to Map(`count` - 1), or, when `count` is 0 or less, up to the highest
  /// number present in the folder. Each number without a file that may be a template (missing, a
  /// folder, a link leading out of the folder) gets one error line and is left out.
  static LevelCatalogue Scan(engine::ResourceFolder& folder, int count = 0);
  /// Scan, then load and check every template (the level checker's view).
  static LevelCatalogue Build(engine::ResourceFolder& folder, int count = 0);

  /// The template of entry `i`, loaded and checked on first use. Null when it cannot be played:
  /// it is then left out (one error line), and the entries after it move up one place.
  std::shared_ptr<engine::Prefab> Load(engine::ResourceFolder& folder, size_t i);

  /// "" when a copy of `map` will have what the game needs of a level: a Map at its root, a
  /// MovablePin below it (an active one, as the copy's Map finds it), a Rope under the pin and two
  /// RopeAttachments on the rope (the pin's end and the body's end). Else what is missing.
  static std::string CheckTemplate(const engine::Prefab& map);

  /// Highest N for which the folder has something named Maps/MapN.json (file, folder or link); -1 when none.
  static int HighestIndex(const engine::ResourceFolder& folder);

  size_t size() const { return _entries.size(); }
  bool empty() const { return _entries.empty(); }
  const std::vector<Entry>& entries() const { return _entries; }
  /// What was left out and why, one line per template, in the order found.
  const std::vector<std::string>& problems() const { return _problems; }

 private:
  void leaveOut(const std::string& file, const std::string& problem, bool logged);

  std::vector<Entry> _entries;
  std::vector<std::string> _problems;
};
