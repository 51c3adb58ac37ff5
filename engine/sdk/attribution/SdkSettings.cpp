/*
 * Reads the whole settings file in one go and returns a JSON object on every normal path, so
 * callers can use find() and value() without checking the type.
 */
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/sdk/attribution/SdkCallRecorder.h"

namespace engine::sdk {

nlohmann::json loadSdkSettings(const std::string& path) {
  if (path.empty()) return nlohmann::json::object();
  std::ifstream in(path, std::ios::binary);
  if (!in) return nlohmann::json::object();
  std::stringstream text;
  text << in.rdbuf();
  // The false makes a syntax error a discarded value instead of an exception.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::error("[SDK] " + path + " is not a JSON object; the local SDKs use their defaults");
    return nlohmann::json::object();
  }
  return j;
}

}  // namespace engine::sdk
