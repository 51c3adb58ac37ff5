/*
 * Turns a JSON text asset into a PGConfig record and back. Load fetches and parses the text,
 * FromJson runs a FieldLoader over the record's fields, and the loader passes plain values to the
 * Decoder overload for the member's type. A missing file, invalid JSON or a value of the wrong
 * type is logged and leaves the defaults in place, so callers get a usable record either way.
 * ToJson walks the same field list, which keeps the keys of both directions equal.
 */
#include "services/hub/PGConfig.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/DeviceInfo.h"

namespace {

constexpr const char* kTag = "[Ludora][CONFIG]";

// The names that the list form of activeLogs accepts. A new one also needs its bit in kAllLogBits,
// or the numeric form refuses it, and a mention in the Decoder's expected text.
constexpr std::pair<const char*, PGLogCategories> kLogNames[] = {
    {"LDResourceLoad", PGLogCategories::LDResourceLoad},
    {"LDRequests", PGLogCategories::LDRequests},
    {"ApplovinMax", PGLogCategories::ApplovinMax},
};
// The bits add up to 7. Because they run from the lowest without a gap, a plain "greater than"
// check is enough to refuse unknown flags.
constexpr uint32_t kAllLogBits = 1 | 2 | 4;

// Every field of the record in declaration order, as (asset key, member). One list serves
// reading, writing and the check for unknown keys.
template <class Config, class Visitor>
void visitFields(Config& c, Visitor&& v) {
  // A field left out of this list is neither read nor written, and its key in the asset is
  // reported as unknown. Config is a template parameter so that the list takes both the record
  // being filled and the const one being written.
  v("gamePgId", c.gamePgId);
  v("Vibration", c.Vibration);
  v("VibrationDebugLog", c.VibrationDebugLog);
  v("SoundEffect", c.SoundEffect);
  v("SoundMusic", c.SoundMusic);
  v("NotifAuthorizationAlert", c.NotifAuthorizationAlert);
  v("NotifAuthorizationBadge", c.NotifAuthorizationBadge);
  v("NotifAuthorizationSound", c.NotifAuthorizationSound);
  v("NotificationsAuto", c.NotificationsAuto);
  v("ABVersion", c.ABVersion);
  v("ABForcedSample", c.ABForcedSample);
  v("ABSamples", c.ABSamples);
  v("ABDebugLog", c.ABDebugLog);
  v("RateBoxShow", c.RateBoxShow);
  v("BannerDisplayOnInit", c.BannerDisplayOnInit);
  v("BannerDisplayOnInitEditor", c.BannerDisplayOnInitEditor);
  v("InterstitialInterval", c.InterstitialInterval);
  v("activeLogs", c.activeLogs);
  v("Name", c.Name);
  v("FbAppId", c.FbAppId);
  v("FbClientToken", c.FbClientToken);
  v("appleId", c.appleId);
  v("MmpAdjust", c.MmpAdjust);
  v("MmpAdjustAppToken", c.MmpAdjustAppToken);
  v("MmpTenjin", c.MmpTenjin);
  v("AdMobAndroidAppId", c.AdMobAndroidAppId);
  v("AdMobIosAppId", c.AdMobIosAppId);
  v("IosInterstitial", c.IosInterstitial);
  v("IosRewarded", c.IosRewarded);
  v("IosBanner", c.IosBanner);
  v("AndroidInterstitial", c.AndroidInterstitial);
  v("AndroidRewarded", c.AndroidRewarded);
  v("AndroidBanner", c.AndroidBanner);
  v("AmazonIosAppID", c.AmazonIosAppID);
  v("AmazonIosInterstitial", c.AmazonIosInterstitial);
  v("AmazonIosRewarded", c.AmazonIosRewarded);
  v("AmazonIosBanner", c.AmazonIosBanner);
  v("AmazonAndroidAppID", c.AmazonAndroidAppID);
  v("AmazonAndroidInterstitial", c.AmazonAndroidInterstitial);
  v("AmazonAndroidRewarded", c.AmazonAndroidRewarded);
  v("AmazonAndroidBanner", c.AmazonAndroidBanner);
  v("AdSdkKey", c.AdSdkKey);
  v("DataPrivacyUrl", c.DataPrivacyUrl);
  v("BackendUrlProd", c.BackendUrlProd);
}

template <class N, class Visitor>
void visitNotificationFields(N& n, Visitor&& v) {
  // Works like visitFields: a nested FieldLoader fills the notification, and toJson writes it out.
  v("key", n.key);
  v("title", n.title);
  v("message", n.message);
  v("minutes", n.minutes);
  v("repeats", n.repeats);
  v("optionAlert", n.optionAlert);
  v("optionSound", n.optionSound);
  v("optionBadge", n.optionBadge);
  v("numberBadge", n.numberBadge);
}

// Gives the type with its article, ready to follow "found" in a warning. Signed and unsigned
// integers share one wording because the difference is only how the library stores them.
const char* kindOf(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    default: return "a value";
  }
}

// These overloads serve ToJson and also the default values quoted in warnings. A field of a new
// type needs a fitting overload here and one in Decoder.
nlohmann::json toJson(const std::string& v) { return v; }
nlohmann::json toJson(bool v) { return v; }
nlohmann::json toJson(int v) { return v; }
nlohmann::json toJson(float v) { return v; }
// Flags are written as a number, so an asset that listed them by name does not get its names back.
nlohmann::json toJson(PGLogCategories v) { return static_cast<uint32_t>(v); }
nlohmann::json toJson(const std::vector<std::string>& v) { return v; }
nlohmann::json toJson(const Notification& n) {
  nlohmann::json o = nlohmann::json::object();
  visitNotificationFields(n, [&](const char* key, const auto& member) { o[key] = toJson(member); });
  return o;
}
nlohmann::json toJson(const std::vector<Notification>& v) {
  nlohmann::json a = nlohmann::json::array();
  for (const Notification& n : v) a.push_back(toJson(n));
  return a;
}

// Reads JSON values into typed fields; each refusal says what was expected.
struct Decoder {
  // Set at the top of each read, so after a refusal it describes what that field takes. The
  // overloads write `out` only once the whole value has passed, which is what lets the caller keep
  // the default.
  const char* expected = "";

  bool read(const nlohmann::json& j, std::string& out) {
    expected = "a string";
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
  }
  bool read(const nlohmann::json& j, bool& out) {
    expected = "true or false";
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
  }
  bool read(const nlohmann::json& j, int& out) {
    expected = "a whole number that fits in 32 bits";
    // The unsigned case must come first, because is_number_integer is true for it as well. Read as
    // int64_t, 18446744073709551615 would turn into -1 and pass the range check below; here it is
    // refused, as is 3000000000.
    if (j.is_number_unsigned()) {
      const uint64_t v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
      out = static_cast<int>(v);
      return true;
    }
    if (!j.is_number_integer()) return false;
    const int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
  }
  bool read(const nlohmann::json& j, float& out) {
    expected = "a finite number";
    // Whole numbers are taken too, so 30 loads as 30.0. The range is checked as a double before
    // narrowing, since a value such as 1e39 does not fit a float.
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
  }
  bool read(const nlohmann::json& j, PGLogCategories& out) {
    expected = "flags 0 to 7, or a list of \"LDResourceLoad\", \"LDRequests\", \"ApplovinMax\"";
    // A parsed non-negative integer is stored as unsigned, but one put into the JSON by code from
    // an int is signed, so both are accepted. A negative number falls through to the list check
    // and is refused there.
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<int64_t>() >= 0)) {
      const uint64_t v = j.get<uint64_t>();
      if (v > kAllLogBits) return false;
      out = static_cast<PGLogCategories>(v);
      return true;
    }
    if (!j.is_array()) return false;
    PGLogCategories flags = PGLogCategories::None;
    // An empty list gives None. One unknown name refuses the whole list, so the default stays
    // rather than a partial set of flags.
    for (const nlohmann::json& e : j) {
      if (!e.is_string()) return false;
      bool known = false;
      for (const auto& [name, flag] : kLogNames) {
        if (e.get<std::string>() == name) {
          flags = flags | flag;
          known = true;
        }
      }
      if (!known) return false;
    }
    out = flags;
    return true;
  }
  bool read(const nlohmann::json& j, std::vector<std::string>& out) {
    expected = "a list of strings";
    if (!j.is_array()) return false;
    // Filled aside, so a wrong entry halfway through leaves `out` as it was.
    std::vector<std::string> v;
    for (const nlohmann::json& e : j) {
      if (!e.is_string()) return false;
      v.push_back(e.get<std::string>());
    }
    out = std::move(v);
    return true;
  }
};

// Reads the fields of one JSON object into a record, logging each field it cannot take.
class FieldLoader {
 public:
  // Only a reference to the object is kept, so the JSON must outlive the loader. The prefix is the
  // path shown before field names in log lines and is empty at the top level.
  FieldLoader(const nlohmann::json& object, std::string source, std::string prefix = {})
      : object_(object), source_(std::move(source)), prefix_(std::move(prefix)) {}

  template <class T>
  void operator()(const char* key, T& member) {
    // Noted before the lookup, so known_ lists each visited field whether or not the asset has it.
    // Only the pointer is stored, which works because the keys are string literals.
    known_.push_back(key);
    const auto it = object_.find(key);
    if (it == object_.end()) {
      engine::Log::warning(line(key, "is missing; using the default " + toJson(member).dump()));
      return;
    }
    // The branch has to be chosen at compile time: Decoder has no overload for notification lists,
    // so the other branch would not compile for them.
    if constexpr (std::is_same_v<T, std::vector<Notification>>) {
      readNotifications(key, *it, member);
    } else {
      Decoder d;
      if (!d.read(*it, member)) {
        engine::Log::warning(line(key, std::string("should be ") + d.expected + ", found " + kindOf(*it) +
                                           "; using the default " + toJson(member).dump()));
      }
    }
  }

  /// One line per key that names no field (a misspelt key would otherwise go unnoticed).
  void reportUnknown() const {
    for (const auto& [key, value] : object_.items()) {
      bool known = false;
      for (const char* k : known_) known = known || key == k;
      if (!known) engine::Log::warning(line(key, "is not a field of the record; ignored"));
    }
  }

 private:
  std::string line(std::string_view key, const std::string& what) const {
    return std::string(kTag) + " " + source_ + ": field \"" + prefix_ + std::string(key) + "\" " + what;
  }

  void readNotifications(const char* key, const nlohmann::json& j, std::vector<Notification>& out) {
    if (!j.is_array()) {
      engine::Log::warning(line(key, std::string("should be a list of notifications, found ") + kindOf(j) +
                                         "; using the default []"));
      return;
    }
    std::vector<Notification> list;
    for (size_t i = 0; i < j.size(); ++i) {
      // For the third entry of a top-level field "list" this is "list[2].", so a problem with its
      // title is logged as "list[2].title".
      const std::string name = prefix_ + key + "[" + std::to_string(i) + "].";
      if (!j[i].is_object()) {
        engine::Log::warning(std::string(kTag) + " " + source_ + ": field \"" + prefix_ + key + "[" +
                             std::to_string(i) + "]\" should be an object, found " + kindOf(j[i]) + "; left out");
        // The other entries still load, and messages about them keep their position in the asset,
        // not in the shortened result.
        continue;
      }
      Notification n;
      FieldLoader inner(j[i], source_, name);
      visitNotificationFields(n, inner);
      inner.reportUnknown();
      list.push_back(std::move(n));
    }
    // Replaces the default as a whole, so an empty list in the asset gives an empty list.
    out = std::move(list);
  }

  const nlohmann::json& object_;
  std::string source_;
  std::string prefix_;
  std::vector<const char*> known_;
};

}  // namespace

const std::string& PGConfig::deviceKey() const { return engine::DeviceInfo::current().uniqueIdentifier; }

std::string PGConfig::GetAndroidId() const { return std::string(engine::AppIdentity::kIdentifier); }

// The tag and the message are joined without a space, so `msg` has to bring its own.
void PGConfig::LogWarning(const std::string& msg) const { engine::Log::warning(kTag + msg); }

PGConfig PGConfig::FromJson(const nlohmann::json& json, std::string_view source) {
  PGConfig c;
  // Valid JSON can still be a list or a bare value. One error then takes the place of a warning
  // for each missing field.
  if (!json.is_object()) {
    engine::Log::error(std::string(kTag) + " " + std::string(source) + ": should hold a JSON object, found " +
                       kindOf(json) + "; using the defaults for every field");
    return c;
  }
  FieldLoader loader(json, std::string(source));
  // The visitor is taken by forwarding reference, so the keys gather in this very loader; a copy
  // would leave known_ empty for reportUnknown.
  visitFields(c, loader);
  loader.reportUnknown();
  return c;
}

nlohmann::json PGConfig::ToJson() const {
  nlohmann::json o = nlohmann::json::object();
  visitFields(*this, [&](const char* key, const auto& member) { o[key] = toJson(member); });
  return o;
}

PGConfig PGConfig::Load(engine::ResourceFolder* resources, std::string_view path) {
  // The extension is added for the log lines only; the folder is asked for the path without it.
  const std::string source = std::string(path) + ".json";
  if (!resources) {
    engine::Log::error(std::string(kTag) + " " + source + ": no resource folder; using the defaults");
    return {};
  }
  // Asked before loading so that a missing file and an unreadable one get different messages.
  if (!resources->contains<engine::TextAsset>(path)) {
    engine::Log::error(std::string(kTag) + " " + source + ": no such file in " + resources->root().string() +
                       "; using the defaults");
    return {};
  }
  std::shared_ptr<engine::TextAsset> text = resources->load<engine::TextAsset>(path);
  if (!text) {
    // The folder has logged why the file could not be read.
    engine::Log::error(std::string(kTag) + " " + source + ": unreadable; using the defaults");
    return {};
  }
  std::string error;
  std::optional<nlohmann::json> json = engine::parseJson(text->text, error);
  if (!json) {
    engine::Log::error(std::string(kTag) + " " + source + ": not valid JSON (" + error + "); using the defaults");
    return {};
  }
  return FromJson(*json, source);
}

std::optional<PGConfig> PGConfig::Create(engine::ResourceFolder& resources) {
  // Only a missing asset gives no record. One that exists but cannot be read or parsed still
  // yields the defaults, with the error logged by Load.
  if (!resources.contains<engine::TextAsset>(ASSET)) return std::nullopt;
  return Load(&resources, ASSET);
}
