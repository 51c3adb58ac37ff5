#pragma once

#include <string>

namespace engine {

/// The text of a .json or .txt resource, under its file's stem ("Maps/Map0.json" -> "Map0").
struct TextAsset {
  std::string name;
  std::string text;
};

}  // namespace engine
