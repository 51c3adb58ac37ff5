#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "game/session/PGBehaviour.h"
#include "utils/PgGameObjectExtensions.h"

/// Base of the resource loaders (levels, sounds, translations): loading from the packaged
/// resources by path, whole folders, numbered series and JSON text, a coalesced release of
/// resources nothing holds any more, and a log gated by the hub's configuration.
class AResourcesManager : public PGBehaviour {
 public:
  /// The resource of type T at `path`, or null; logs nothing when there is none.
  template <class T>
  std::shared_ptr<T> Load(const std::string& path) const {
    engine::ResourceFolder* folder = resources();
    return folder ? folder->load<T>(path) : nullptr;
  }

  /// Every resource of type T in the folder, by name (a later one with the same name wins).
  template <class T>
  std::map<std::string, std::shared_ptr<T>> LoadDictionary(const std::string& path) {
    std::map<std::string, std::shared_ptr<T>> out;
    if (engine::ResourceFolder* folder = resources()) {
      for (auto& [name, res] : folder->loadAll<T>(path)) out[name] = res;
    }
    DebugLog("[" + path + "] : " + std::to_string(out.size()) + " " + PgGameObjectExtensions::TypeName<T>() +
             " load !");
    return out;
  }

  /// `path` + startIndex, + startIndex + 1, ... up to the first number that loads nothing.
  template <class T>
  std::vector<std::shared_ptr<T>> LoadIterator(const std::string& path, int startIndex = 0) {
    std::vector<std::shared_ptr<T>> out;
    for (int i = startIndex;; ++i) {
      std::shared_ptr<T> r = Load<T>(path + std::to_string(i));
      if (!r) break;
      out.push_back(std::move(r));
    }
    DebugLog("[" + path + "] : " + std::to_string(out.size()) + " " + PgGameObjectExtensions::TypeName<T>() +
             " load !");
    return out;
  }

  /// The text resource `file` parsed into a T (nlohmann from_json); nothing when absent or invalid.
  template <class T>
  std::optional<T> LoadJson(const std::string& file) {
    std::shared_ptr<engine::TextAsset> text = Load<engine::TextAsset>(file);
    if (!text) {
      DebugLog("[JSON]: " + file + " not found !");
      return std::nullopt;
    }
    std::string error;
    std::optional<T> value = engine::parseJsonAs<T>(text->text, error);
    if (!value) engine::Log::error("[JSON]: " + file + ": " + error);
    return value;
  }

  /// Requests one release of unreferenced resources at the next frame step.
  void UnloadUnusedAssets() { _needUnload = true; }

 protected:
  void update() override;
  /// Writes the message when the hub's configuration enables resource-load logs.
  void DebugLog(const std::string& message) const;
  engine::ResourceFolder* resources() const;

 private:
  bool _needUnload = false;
};
