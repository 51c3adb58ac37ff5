/*
 * Finds the numbered level templates and decides which can be played. Scan settles the range of
 * numbers and makes an entry for each one with a file; Load later fills an entry with its prefab,
 * or erases it when loading or CheckTemplate fails. An entry's position is therefore the playing
 * order, while its index keeps the number in the file name. With Map0 and Map2 present, position 1
 * holds index 2, and Map1 is noted in the problems list.
 */
#include "game/levels/LevelCatalogue.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "game/levels/Map.h"
#include "game/levels/ResourcesManager.h"
#include "game/mechanics/MovablePin.h"

namespace {

namespace fs = std::filesystem;

template <class T>
bool has(const engine::PrefabNode& node) {
  for (const engine::PrefabComponent& c : node.components) {
    // Tests the registered type's prototype, so no copy of the template is needed; types derived
    // from T match too.
    if (dynamic_cast<const T*>(&c.type->prototype())) return true;
  }
  return false;
}

template <class T>
size_t count(const engine::PrefabNode& node) {
  size_t n = 0;
  for (const engine::PrefabComponent& c : node.components) n += dynamic_cast<const T*>(&c.type->prototype()) ? 1 : 0;
  return n;
}

// The first active node at or below `from` with a T, in the order getComponentInChildren walks
// the copy: pre-order, and an inactive object hides its whole subtree.
template <class T>
int findBelow(const std::vector<engine::PrefabNode>& nodes, int from) {
  // Pre-order keeps a subtree contiguous: it ends at the first node whose parent is outside it.
  std::vector<char> inside(nodes.size(), 0);
  // Kept apart from `inside` because a hidden node still belongs to the subtree: the walk must
  // pass through it to reach active siblings further on.
  std::vector<char> visible(nodes.size(), 0);
  for (size_t i = static_cast<size_t>(from); i < nodes.size(); ++i) {
    const engine::PrefabNode& n = nodes[i];
    if (static_cast<int>(i) == from) {
      visible[i] = n.active;
    } else if (n.parent >= 0 && inside[static_cast<size_t>(n.parent)]) {
      visible[i] = visible[static_cast<size_t>(n.parent)] && n.active;
    } else {
      break;
    }
    inside[i] = 1;
    if (visible[i] && has<T>(n)) return static_cast<int>(i);
  }
  return -1;
}

// What stands at a template's path when no template file is found there.
std::string absence(const engine::ResourceFolder& folder, const std::string& file) {
  std::error_code ec;
  // Does not follow links, so a link is reported as a link, even when it points to a folder or to
  // nothing.
  const fs::file_status status = fs::symlink_status(folder.root() / file, ec);
  if (!fs::exists(status)) return "is missing";
  if (fs::is_directory(status)) return "is a folder, not a file";
  if (fs::is_symlink(status)) return "is a link that leads out of the resource folder or to nothing";
  return "is not a regular file";
}

const std::string kLeftOut = "that level is left out, the next template takes its place";

std::string fileOf(int index) { return std::string(ResourcesManager::PATH_MAP) + "Map" + std::to_string(index) + ".json"; }

}  // namespace

std::string LevelCatalogue::CheckTemplate(const engine::Prefab& map) {
  const std::vector<engine::PrefabNode>& nodes = map.nodes();
  // Only the component is checked here, not whether the root is active. An inactive root hides
  // everything below it and is reported as having no MovablePin.
  if (map.isScene() || !has<Map>(nodes.front())) return "has no Map component at its root";
  const int pin = findBelow<MovablePin>(nodes, 0);
  if (pin < 0) return "has no MovablePin (the level's pin)";
  // The search includes the pin's own node and stops at the first active Rope; only attachments on
  // that same node are counted next.
  const int rope = findBelow<engine::Rope>(nodes, pin);
  if (rope < 0) return "has no Rope under its pin '" + nodes[static_cast<size_t>(pin)].name + "'";
  const size_t attachments = count<engine::RopeAttachment>(nodes[static_cast<size_t>(rope)]);
  if (attachments < 2) {
    return "its rope '" + nodes[static_cast<size_t>(rope)].name + "' has " + std::to_string(attachments) +
           " RopeAttachment" + (attachments == 1 ? "" : "s") + ", it needs two (the pin's end and the body's end)";
  }
  return {};
}

int LevelCatalogue::HighestIndex(const engine::ResourceFolder& folder) {
  int highest = -1;
  if (folder.root().empty()) return highest;
  std::error_code ec;
  for (fs::directory_iterator it(folder.root() / ResourcesManager::PATH_MAP, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Nine characters is the shortest match: "Map", one digit and ".json". For Map12.json, 10
    // characters long, the next line takes 10 - 8 = 2 characters, "12".
    if (name.size() < 9 || name.rfind("Map", 0) != 0 || name.substr(name.size() - 5) != ".json") continue;
    const std::string digits = name.substr(3, name.size() - 8);
    int n = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Rejects trailing characters, overflow and leading zeros. Map07.json must not count, because
    // number 7 is looked up as Map7.json.
    if (error != std::errc() || stop != digits.data() + digits.size() || (digits.size() > 1 && digits[0] == '0')) continue;
    if (n >= 0 && n < MAX_MAPS && n > highest) highest = n;
  }
  return highest;
}

void LevelCatalogue::leaveOut(const std::string& file, const std::string& problem, bool logged) {
  const std::string line = "[Ludora - Ressource Loader] level template " + file + " " + problem + "; " + kLeftOut;
  if (!logged) engine::Log::error(line);
  _problems.push_back(line);
}

LevelCatalogue LevelCatalogue::Scan(engine::ResourceFolder& folder, int count) {
  LevelCatalogue out;
  // A count of 20000 is capped to give 9999 as the last number. When the folder holds no numbered
  // template, the last is -1 and the loop does not run.
  const int last = count > 0 ? std::min(count, MAX_MAPS) - 1 : HighestIndex(folder);
  for (int i = 0; i <= last; ++i) {
    const std::string path = std::string(ResourcesManager::PATH_MAP) + "Map" + std::to_string(i);
    if (folder.contains<engine::Prefab>(path)) {
      out._entries.push_back(Entry{i, nullptr});
    } else {
      out.leaveOut(fileOf(i), absence(folder, fileOf(i)), false);
    }
  }
  return out;
}

LevelCatalogue LevelCatalogue::Build(engine::ResourceFolder& folder, int count) {
  LevelCatalogue out = Scan(folder, count);
  // Ends because each pass either advances i or shortens the list, whose size is read again every
  // time.
  for (size_t i = 0; i < out._entries.size();) {
    if (out.Load(folder, i)) ++i;  // else the next entry has moved into place i
  }
  return out;
}

std::shared_ptr<engine::Prefab> LevelCatalogue::Load(engine::ResourceFolder& folder, size_t i) {
  if (i >= _entries.size()) return nullptr;
  Entry& entry = _entries[i];
  if (entry.map) return entry.map;
  const std::string file = fileOf(entry.index);
  std::shared_ptr<engine::Prefab> map;
  {
    // A template that does not load is reported by the loader, naming the file and the field;
    // the context says what becomes of it.
    const engine::LogContext context("the level catalogue: " + kLeftOut);
    map = folder.load<engine::Prefab>(std::string(ResourcesManager::PATH_MAP) + "Map" + std::to_string(entry.index));
  }
  const std::string problem = map ? CheckTemplate(*map) : std::string("does not load");
  if (!problem.empty()) {
    // A null map was already reported during loading, so it is only recorded; a template that
    // loaded but failed the check is logged here as well.
    leaveOut(file, problem, !map);
    // `entry` is invalid after this. Positions a caller holds for later entries shift too: when
    // entry 2 of 5 fails, the former entry 3 becomes entry 2.
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
    return nullptr;
  }
  entry.map = std::move(map);
  return entry.map;
}
