#pragma once

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefsMap.h"
#include "engine/prefs/PrefsStore.h"
#include "game/session/Menus.h"

namespace snipdrop::test {

/// A resource root on disk for one test, removed afterwards.
class TempResources {
 public:
  TempResources() {
    std::string pattern = (std::filesystem::temp_directory_path() / "snipdrop-game-XXXXXX").string();
    if (mkdtemp(pattern.data())) root_ = pattern;
  }
  ~TempResources() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempResources(const TempResources&) = delete;
  TempResources& operator=(const TempResources&) = delete;

  const std::filesystem::path& root() const { return root_; }

  void write(const std::string& rel, const std::string& text) const {
    const std::filesystem::path file = root_ / rel;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void remove(const std::string& rel) const { std::filesystem::remove(root_ / rel); }

  /// A level template with what every level needs (the Map at its root, a pin with a rope tied
  /// to it by two attachments) and the objects `children` (JSON, comma-separated) beside the pin.
  static std::string levelTemplate(const std::string& children = "") {
    return R"({"components": [{"type": "Map"}], "children": [)" + children + (children.empty() ? "" : ", ") +
           R"({"name": "Pin", "components": [{"type": "MovablePin"}], "children": [
                {"name": "RopeSolver", "components": [{"type": "RopeSolver"}], "children": [
                  {"name": "Rope", "components": [
                    {"type": "Rope", "particleCount": 4},
                    {"type": "RopeAttachment", "target": {"ref": "Pin"}, "mode": "Static", "particles": [0]},
                    {"type": "RopeAttachment", "mode": "Dynamic", "particles": [-1]}]}]}]}]})";
  }

  /// Maps/Map<i>.json: the smallest level template the catalogue accepts.
  void writeMap(int i) const { write("Maps/Map" + std::to_string(i) + ".json", levelTemplate()); }

 private:
  std::filesystem::path root_;
};

/// An in-memory store that reports every write, so a test can look at the rest of the game at the
/// moment a given key changes (the order of side effects inside one call).
class WatchedPrefsStore final : public engine::PrefsStore {
 public:
  std::function<void(std::string_view key)> onPut;
  int saves = 0;

  bool deleteKey(std::string_view key) override {
    engine::prefs_map::erase(values_, key);
    return true;
  }
  bool deleteAll() override {
    values_.clear();
    return true;
  }
  bool save() override {
    ++saves;
    return true;
  }
  std::vector<engine::PrefsEntry> entries() const override { return engine::prefs_map::entries(values_); }

 protected:
  const engine::PrefsValue* find(std::string_view key) const override { return engine::prefs_map::find(values_, key); }
  bool put(std::string_view key, engine::PrefsValue value) override {
    engine::prefs_map::put(values_, key, std::move(value));
    if (onPut) onPut(key);
    return true;
  }

 private:
  engine::PrefsMap values_;
};

/// A screen that writes "<name>+" / "<name>-" into a shared journal when it is shown / hidden.
template <class M>
class Recorded : public M {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string label;

  void Display() override {
    if (journal) journal->push_back(label + "+");
    M::Display();
  }
  void Hide() override {
    if (journal) journal->push_back(label + "-");
    M::Hide();
  }
};

/// Frames of a fixed length: one physics step per frame keeps the timings easy to read.
inline constexpr double kFrame = 0.02;

inline int framesFor(double seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

}  // namespace snipdrop::test
