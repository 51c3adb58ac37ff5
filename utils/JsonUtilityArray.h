#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

/// A bare JSON array to and from a vector of records. T needs nlohmann to_json/from_json, for
/// example through NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE.
struct JsonUtilityArray {
  /// The elements of the JSON array `str`; nullopt and one error line when `str` is not valid
  /// JSON, not an array, or holds an element that is not a T.
  template <class T>
  static std::optional<std::vector<T>> FromJson(std::string_view str) {
    const nlohmann::json parsed = nlohmann::json::parse(str, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
      engine::Log::error("JsonUtilityArray::FromJson: not valid JSON");
      return std::nullopt;
    }
    if (!parsed.is_array()) {
      engine::Log::error(std::string("JsonUtilityArray::FromJson: expected an array, got ") + parsed.type_name());
      return std::nullopt;
    }
    try {
      return parsed.get<std::vector<T>>();
    } catch (const nlohmann::json::exception& e) {
      engine::Log::error(std::string("JsonUtilityArray::FromJson: ") + e.what());
      return std::nullopt;
    }
  }

  /// `data` as a compact JSON array; "[]" when empty. Invalid UTF-8 in strings becomes U+FFFD.
  template <class T>
  static std::string ToJson(const std::vector<T>& data) {
    try {
      return nlohmann::json(data).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const nlohmann::json::exception& e) {
      engine::Log::error(std::string("JsonUtilityArray::ToJson: ") + e.what());
      return "[]";
    }
  }
};
