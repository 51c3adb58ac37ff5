/*
 * Checks a parsed JSON record against tables that list the allowed keys and the kind of each
 * value. checkObject and checkValue call each other to descend into nested objects and arrays,
 * extending a path that ends up in the message. The first mismatch stops the walk and its text is
 * passed up unchanged; an empty string means success. The form of the session key and the game
 * status words, which the tables cannot express, are checked afterwards, when the types are known
 * to be right.
 */
#include "backend/SessionSchema.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace backend {

namespace {

enum class Kind { String, Int, Number, Bool, Object, Array };

// One allowed key. An object with neither fields nor mapOfInts has only its type checked, as has
// an array without fields, while an array whose fields list is empty must itself be empty.
// mapOfInts is tested before fields, so it wins if both are set.
struct Field {
  const char* key;
  Kind kind;
  const std::vector<Field>* fields = nullptr;  ///< members of an object, or of each element of an array
  bool nullable = false;
  bool mapOfInts = false;                      ///< an object whose values are all integers
};

const std::vector<Field> kAdData = {
    {"revenue", Kind::Number},          {"country_code", Kind::String, nullptr, true},
    {"network_name", Kind::String, nullptr, true}, {"ad_unit_id", Kind::String, nullptr, true},
    {"network_placement", Kind::String, nullptr, true}, {"placement", Kind::String, nullptr, true},
    {"creative_id", Kind::String, nullptr, true},
};

// Number takes whole and fractional scores alike. The words allowed in status are checked later,
// in validateSessionRecord.
const std::vector<Field> kGameData = {
    {"level", Kind::Int}, {"score", Kind::Number}, {"status", Kind::String}, {"playtime", Kind::Int},
};

const std::vector<Field> kTenjinData = {
    {"is_init", Kind::Bool},
    {"advertising_id", Kind::String, nullptr, true},
    {"ad_network", Kind::String, nullptr, true},
    {"campaign_id", Kind::String, nullptr, true},
    {"campaign_name", Kind::String, nullptr, true},
    {"site_id", Kind::String, nullptr, true},
    {"referrer", Kind::String, nullptr, true},
    {"deferred_deeplink_url", Kind::String, nullptr, true},
    {"clicked_tenjin_link", Kind::Bool},
    {"is_first_session", Kind::Bool},
};

// Marks a list that must have no elements: inApps points here, so [] passes and [1] is refused.
const std::vector<Field> kNone = {};

// Stands after the tables it points to, as their names must be declared first. A key added here
// becomes required in each posted record, since nullable allows a null value but not an absent
// key.
const std::vector<Field> kSessionData = {
    {"key", Kind::String},
    {"is_first", Kind::Bool},
    {"nb_start", Kind::Int},
    {"nb_win", Kind::Int},
    {"nb_lose", Kind::Int},
    {"playtime", Kind::Int},
    {"time_load", Kind::Int},
    {"time_no_ads", Kind::Int},
    {"time_ads", Kind::Int},
    {"fps", Kind::Int},
    {"fps_no_ads", Kind::Int},
    {"fps_ads", Kind::Int},
    {"app_tracking_status", Kind::String, nullptr, true},
    {"push_notif_status", Kind::String, nullptr, true},
    {"tenjin", Kind::Object, &kTenjinData, true},
    {"bundleID", Kind::String, nullptr, true},
    {"mmp", Kind::String, nullptr, true},
    {"mediation", Kind::String, nullptr, true},
    {"installerName", Kind::String, nullptr, true},
    {"events", Kind::Object, nullptr, false, true},
    {"games", Kind::Array, &kGameData},
    {"inApps", Kind::Array, &kNone},
    {"ads_interstitial", Kind::Array, &kAdData},
    {"ads_rewarded", Kind::Array, &kAdData},
    {"ads_banner", Kind::Array, &kAdData},
};

const std::vector<Field> kAppData = {
    {"device_key", Kind::String, nullptr, true},
    {"device_platform", Kind::Int},
    {"device_advertising_id", Kind::String, nullptr, true},
    {"device_model", Kind::String, nullptr, true},
    {"device_os_version", Kind::String, nullptr, true},
    {"device_memory_size", Kind::Int},
    {"device_processor_count", Kind::Int},
    {"device_processor_frequency", Kind::Int},
    {"device_processor_type", Kind::String, nullptr, true},
    {"game_key", Kind::String, nullptr, true},
    {"game_version", Kind::String, nullptr, true},
    {"game_ab_testing", Kind::String, nullptr, true},
    {"sdk_version", Kind::String, nullptr, true},
    {"session", Kind::Object, &kSessionData},
};

bool isInt32(const nlohmann::json& v) {
  // Unsigned values are compared as uint64_t, since a conversion to int64_t would turn
  // 18446744073709551615 into -1 and let it pass.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  // Floating-point values stop here, so 3.0 is refused although it is whole.
  if (!v.is_number_integer()) return false;
  const int64_t i = v.get<int64_t>();
  return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
}

const char* kindName(Kind k) {
  switch (k) {
    case Kind::String: return "a string";
    case Kind::Int: return "a 32-bit integer";
    case Kind::Number: return "a number";
    case Kind::Bool: return "true or false";
    case Kind::Object: return "an object";
    case Kind::Array: return "a list";
  }
  return "a value";
}

// Tests the shape alone: 36 characters, hyphens at 8, 13, 18 and 23, and digits or a to f
// elsewhere. Upper-case letters are refused, so one identifier has one spelling.
bool isUuid(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

// Declared ahead because it and checkValue call each other. The tables, not the nesting of the
// posted text, set how deep the recursion goes.
std::string checkObject(const nlohmann::json& obj, const std::vector<Field>& fields, const std::string& path);

std::string checkValue(const nlohmann::json& v, const Field& f, const std::string& path) {
  // A null for a field that is not nullable goes on and fails its type test below.
  if (v.is_null() && f.nullable) return {};
  bool ok = false;
  switch (f.kind) {
    case Kind::String: ok = v.is_string(); break;
    case Kind::Int: ok = isInt32(v); break;
    case Kind::Number: ok = v.is_number(); break;
    case Kind::Bool: ok = v.is_boolean(); break;
    case Kind::Object: ok = v.is_object(); break;
    case Kind::Array: ok = v.is_array(); break;
  }
  if (!ok) return path + " should be " + kindName(f.kind) + (f.nullable ? " or null" : "");
  if (f.kind == Kind::Object && f.mapOfInts) {
    for (const auto& [k, count] : v.items()) {
      if (!isInt32(count)) return path + "." + k + " should be a 32-bit integer";
    }
  } else if (f.kind == Kind::Object && f.fields) {
    return checkObject(v, *f.fields, path);
  } else if (f.kind == Kind::Array && f.fields) {
    if (f.fields->empty() && !v.empty()) return path + " should be empty";
    for (size_t i = 0; i < v.size(); ++i) {
      const std::string at = path + "[" + std::to_string(i) + "]";
      if (!v[i].is_object()) return at + " should be an object";
      std::string e = checkObject(v[i], *f.fields, at);
      if (!e.empty()) return e;
    }
  }
  return {};
}

std::string checkObject(const nlohmann::json& obj, const std::vector<Field>& fields, const std::string& path) {
  const std::string prefix = path.empty() ? "" : path + ".";
  for (const Field& f : fields) {
    const auto it = obj.find(f.key);
    if (it == obj.end()) return prefix + f.key + " is missing";
    std::string e = checkValue(*it, f, prefix + f.key);
    if (!e.empty()) return e;
  }
  // Second pass, from the posted side, for keys the table lacks. It runs only when the first pass
  // found nothing, so a missing key is reported before an unknown one at the same level.
  for (const auto& [k, v] : obj.items()) {
    bool known = false;
    for (const Field& f : fields) known = known || k == f.key;
    if (!known) return prefix + k + " is not a field of the record";
  }
  return {};
}

}  // namespace

std::string validateSessionRecord(const nlohmann::json& record) {
  if (!record.is_object()) return "the body should be a JSON object";
  std::string e = checkObject(record, kAppData, "");
  if (!e.empty()) return e;
  // The const operator[] needs the key to exist; checkObject has just proved that for session,
  // key, games and status.
  const nlohmann::json& session = record["session"];
  if (!isUuid(session["key"].get<std::string>())) return "session.key should be a lower-case 8-4-4-4-12 identifier";
  for (const nlohmann::json& g : session["games"]) {
    const std::string status = g["status"].get<std::string>();
    if (status != "START" && status != "WIN" && status != "LOSE") return "session.games[].status should be START, WIN or LOSE";
  }
  return {};
}

}  // namespace backend
