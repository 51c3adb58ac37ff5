/*
 * Turns a JSON settings file into an AdSdkSettings value, beginning with the built-in defaults and
 * overwriting a field only when its value passes its checks. The path runs from loadFirst, which
 * picks the file, through load, which reads and parses it, to fromJson, which fills the fields
 * through a Reader. Each nested format object gets a Reader of its own. A bad value costs one log
 * line and leaves its default, so the rest of the file still applies. Each Reader remembers the
 * keys it was asked for, so its unknown-key check has to run last.
 */
#include "engine/sdk/ads/AdSdkSettings.h"

#include <cmath>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/assets/FileText.h"
#include "engine/assets/JsonText.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// 1,048,576 bytes, the size limit handed to readFileText.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
constexpr const char* kLoadOutcomes[] = {"fill", "no_fill", "network_error"};
constexpr const char* kDisplayOutcomes[] = {"show", "fail"};

// Reads the keys of one object, logging each refusal with the file and the key's path.
class Reader {
 public:
  // Keeps a reference and a view, not copies, so the JSON object and the source text must outlive
  // the Reader.
  Reader(const nlohmann::json& object, std::string_view source, std::string prefix)
      : object_(object), source_(source), prefix_(std::move(prefix)) {}

  // The key is recorded even when it is absent, because rejectUnknown compares against this list.
  // The bare pointer is stored, so pass string literals. The result points into the JSON object,
  // and nullptr means the key is missing.
  const nlohmann::json* take(const char* key) {
    known_.push_back(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  void refuse(const char* key, std::string_view expected) {
    Log::error("[AdSdk] " + std::string(source_) + ": " + prefix_ + key + " must be " + std::string(expected) +
               "; the default is kept");
  }

  void number(const char* key, float& out, float min, float max) {
    const nlohmann::json* j = take(key);
    if (!j) return;
    // The finite check is needed because NaN compares false with both bounds and would otherwise
    // pass. is_number comes first, since get<double> throws on a string or an object.
    if (!j->is_number() || !std::isfinite(j->get<double>()) || j->get<double>() < min || j->get<double>() > max) {
      refuse(key, "a number from " + trim(min) + " to " + trim(max));
      return;
    }
    out = static_cast<float>(j->get<double>());
  }

  void range(const char* key, float& lo, float& hi, double max) {
    // Goes through doubles because pair writes to double references; the floats are assigned only
    // on success.
    double a = lo, b = hi;
    if (pair(key, a, b, max)) {
      lo = static_cast<float>(a);
      hi = static_cast<float>(b);
    }
  }
  void range(const char* key, double& lo, double& hi, double max) { pair(key, lo, hi, max); }

  void text(const char* key, std::string& out) {
    const nlohmann::json* j = take(key);
    if (!j) return;
    if (!j->is_string()) {
      refuse(key, "a string");
      return;
    }
    out = j->get<std::string>();
  }

  // All or nothing: entries gather in a local list, so one bad entry leaves `out` untouched. An
  // empty `allowed` accepts any string, and an empty JSON array is valid and empties `out`.
  void words(const char* key, std::vector<std::string>& out, std::initializer_list<const char*> allowed) {
    const nlohmann::json* j = take(key);
    if (!j) return;
    std::vector<std::string> v;
    bool ok = j->is_array();
    for (size_t i = 0; ok && i < j->size(); ++i) {
      const nlohmann::json& e = (*j)[i];
      ok = e.is_string() && (allowed.size() == 0 || contains(allowed, e.get<std::string>()));
      if (ok) v.push_back(e.get<std::string>());
    }
    if (!ok) {
      std::string names;
      // Builds the quoted choices for the message, such as "show", "fail".
      for (const char* a : allowed) names += (names.empty() ? "\"" : ", \"") + std::string(a) + "\"";
      refuse(key, allowed.size() == 0 ? std::string("a list of strings") : "a list of " + names);
      return;
    }
    out = std::move(v);
  }

  /// Logs every key that no reader asked for.
  void rejectUnknown() const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      bool known = false;
      for (const char* k : known_) known = known || it.key() == k;
      if (!known) Log::error("[AdSdk] " + std::string(source_) + ": unknown key " + prefix_ + it.key() + " ignored");
    }
  }

 private:
  static bool contains(std::initializer_list<const char*> allowed, const std::string& s) {
    for (const char* a : allowed) {
      if (s == a) return true;
    }
    return false;
  }
  // Shortens std::to_string's six decimals for messages: 600 gives "600.000000", the zeros go down
  // to the point, then the point goes, leaving "600". Stopping at the point is what keeps the
  // zeros of 600 itself.
  static std::string trim(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  bool pair(const char* key, double& lo, double& hi, double max) {
    const nlohmann::json* j = take(key);
    if (!j) return false;
    // The order matters: shape and types are tested before any element is read as a number. Equal
    // ends are accepted, so [2, 2] passes while [2, 1] is refused.
    const bool ok = j->is_array() && j->size() == 2 && (*j)[0].is_number() && (*j)[1].is_number() &&
                    std::isfinite((*j)[0].get<double>()) && std::isfinite((*j)[1].get<double>()) &&
                    (*j)[0].get<double>() >= 0.0 && (*j)[0].get<double>() <= (*j)[1].get<double>() &&
                    (*j)[1].get<double>() <= max;
    if (!ok) {
      refuse(key, "[min, max] with 0 <= min <= max <= " + trim(max));
      return false;
    }
    lo = (*j)[0].get<double>();
    hi = (*j)[1].get<double>();
    return true;
  }

  const nlohmann::json& object_;
  std::string_view source_;
  std::string prefix_;
  std::vector<const char*> known_;
};

// A null `j` means the key was absent, and the defaults stay without a message.
void readFormat(const nlohmann::json* j, const char* name, AdFormatBehaviour& out, std::string_view source) {
  if (!j) return;
  if (!j->is_object()) {
    Log::error("[AdSdk] " + std::string(source) + ": " + name + " must be an object; the defaults are kept");
    return;
  }
  // The prefix makes messages show the full path, such as banner.fillRate.
  Reader r(*j, source, std::string(name) + ".");
  r.range("loadLatency", out.loadLatencyMin, out.loadLatencyMax, 600.0);
  r.number("fillRate", out.fillRate, 0.0f, 1.0f);
  r.number("loadErrorRate", out.loadErrorRate, 0.0f, 1.0f);
  r.number("displayFailureRate", out.displayFailureRate, 0.0f, 1.0f);
  r.range("revenue", out.revenueMin, out.revenueMax, 1000.0);
  // The names are listed one by one, so an outcome added to kLoadOutcomes must be added here too
  // or it will be refused.
  r.words("loadOutcomes", out.loadOutcomes, {kLoadOutcomes[0], kLoadOutcomes[1], kLoadOutcomes[2]});
  r.words("displayOutcomes", out.displayOutcomes, {kDisplayOutcomes[0], kDisplayOutcomes[1]});
  r.rejectUnknown();
}

bool formatNamed(const std::string& name, AdFormat& out) {
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
    if (name == adFormatName(f)) {
      out = f;
      return true;
    }
  }
  return false;
}

}  // namespace

const AdFormatBehaviour& AdSdkSettings::behaviour(AdFormat format) const {
  switch (format) {
    case AdFormat::Banner: return banner;
    case AdFormat::Interstitial: return interstitial;
    case AdFormat::Rewarded: return rewarded;
  }
  // Reached only by a value outside the three enumerators.
  return interstitial;
}

AdFormatBehaviour& AdSdkSettings::behaviour(AdFormat format) {
  // Casting const away is sound because this overload runs only on a non-const object.
  return const_cast<AdFormatBehaviour&>(static_cast<const AdSdkSettings&>(*this).behaviour(format));
}

AdSdkSettings AdSdkSettings::fromJson(const nlohmann::json& json, std::string_view source) {
  AdSdkSettings s;
  if (!json.is_object()) {
    Log::error("[AdSdk] " + std::string(source) + ": the settings must be a JSON object; the defaults are used");
    return s;
  }
  Reader r(json, source, "");
  if (const nlohmann::json* seed = r.take("seed")) {
    // Range is checked before narrowing, as 4294967296 would wrap to 0. Negative numbers and
    // fractions such as 1.5 are not unsigned integers and are refused.
    if (seed->is_number_unsigned() && seed->get<uint64_t>() <= std::numeric_limits<uint32_t>::max()) {
      s.seed = static_cast<uint32_t>(seed->get<uint64_t>());
    } else {
      r.refuse("seed", "a whole number from 0 to 4294967295");
    }
  }
  r.number("startLatency", s.startLatency, 0.0f, 600.0f);
  if (const nlohmann::json* c = r.take("consentDialog")) {
    // A value that is not a string ends in the same refusal as an unknown word.
    const std::string v = c->is_string() ? c->get<std::string>() : std::string();
    if (v == "applies") s.consentDialogState = ConsentDialogState::Applies;
    else if (v == "does_not_apply") s.consentDialogState = ConsentDialogState::DoesNotApply;
    else if (v == "unknown") s.consentDialogState = ConsentDialogState::Unknown;
    else r.refuse("consentDialog", "\"applies\", \"does_not_apply\" or \"unknown\"");
  }
  r.text("countryCode", s.countryCode);
  if (const nlohmann::json* units = r.take("adUnits")) {
    std::map<std::string, AdFormat> parsed;
    bool ok = units->is_object();
    // A non-object starts at end(), so key(), which throws for other JSON types, is never called.
    // One bad entry refuses the whole map.
    for (auto it = ok ? units->begin() : units->end(); ok && it != units->end(); ++it) {
      AdFormat f{};
      ok = !it.key().empty() && it.value().is_string() && formatNamed(it.value().get<std::string>(), f);
      if (ok) parsed.emplace(it.key(), f);
    }
    if (ok) s.adUnits = std::move(parsed);
    else r.refuse("adUnits", "an object of ad unit identifier to \"banner\", \"interstitial\" or \"rewarded\"");
  }
  // Read into a copy because words accepts an empty list; that case keeps the default networks,
  // without a message.
  std::vector<std::string> networks = s.networks;
  r.words("networks", networks, {});
  if (!networks.empty()) s.networks = std::move(networks);
  r.number("interstitialCloseDelay", s.interstitialCloseDelay, 0.0f, 60.0f);
  r.number("rewardedDuration", s.rewardedDuration, 0.1f, 600.0f);
  r.number("bannerRefresh", s.bannerRefresh, 1.0f, 3600.0f);
  readFormat(r.take("banner"), "banner", s.banner, source);
  readFormat(r.take("interstitial"), "interstitial", s.interstitial, source);
  readFormat(r.take("rewarded"), "rewarded", s.rewarded, source);
  r.rejectUnknown();
  return s;
}

std::optional<AdSdkSettings> AdSdkSettings::load(const std::filesystem::path& file) {
  std::string text, error;
  if (!readFileText(file, kMaxFileBytes, text, error)) {
    Log::error("[AdSdk] cannot read " + file.string() + ": " + error);
    return std::nullopt;
  }
  std::optional<nlohmann::json> json = parseJson(text, error);
  if (!json) {
    Log::error("[AdSdk] " + file.string() + " is not JSON: " + error);
    return std::nullopt;
  }
  // fromJson would answer a non-object with defaults; returning nullopt here lets the caller tell
  // that the file was unusable.
  if (!json->is_object()) {
    Log::error("[AdSdk] " + file.string() + ": the settings must be a JSON object");
    return std::nullopt;
  }
  return fromJson(*json, file.string());
}

// The first existing file decides. If it can't be loaded, the defaults are used and later files
// are not tried.
AdSdkSettings AdSdkSettings::loadFirst(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& f : files) {
    std::error_code ec;
    // With `ec`, a failed lookup doesn't throw; it counts as a missing file.
    if (!std::filesystem::exists(f, ec)) continue;
    if (std::optional<AdSdkSettings> s = load(f)) return *s;
    Log::error("[AdSdk] using the default ad behaviour");
    return {};
  }
  return {};
}

}  // namespace engine
