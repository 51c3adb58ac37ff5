/*
 * Reads stored plans from a JSON file into a table keyed by level template index. Failure has two
 * levels: an unreadable file or a document that isn't an object returns false with error set,
 * while a bad entry adds a line to problems and is skipped, so the others still load. A true
 * result can therefore come with problems to report.
 */
#include "app/PlanFile.h"

#include <charconv>
#include <cmath>

#include "engine/assets/FileText.h"
#include "engine/assets/JsonText.h"
#include "engine/assets/ResourceFolder.h"

namespace app {
namespace {

using nlohmann::json;

std::string shown(const json& j) {
  // The replace handler keeps dump from throwing on invalid UTF-8 in the value being reported.
  std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return std::string(j.type_name()) + " " + text;
}

// The template index a key names: plain decimal digits, no sign, no leading zeros but "0".
bool indexOf(const std::string& key, int& out) {
  // Six digits at most fit an int, and refusing "07" leaves "7" as the one spelling of that index.
  if (key.empty() || key.size() > 6 || (key.size() > 1 && key[0] == '0')) return false;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), out);
  return ec == std::errc() && end == key.data() + key.size() && out >= 0 && out <= kMaxPlanIndex;
}

// One optional number in [lo, hi]; "" when it is absent or fine, else what is wrong with it.
std::string readNumber(const json& entry, const char* key, double lo, double hi, bool required, float& out) {
  // An absent optional field leaves out untouched, so the default in Plan stands.
  const auto it = entry.find(key);
  if (it == entry.end()) return required ? std::string("field '") + key + "' is missing" : std::string();
  // is_number has to come first, because get<double> throws on a string.
  if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", lo, hi);
    return std::string("field '") + key + "': expected a number from " + range + ", got " + shown(*it);
  }
  out = static_cast<float>(it->get<double>());
  return {};
}

// Stops at the first problem, possibly with plan half filled, so the caller must drop it. Keys not
// named here, such as "viaWait", are passed over without a message.
std::string readPlan(const json& entry, Plan& plan) {
  if (!entry.is_object()) return "expected an object, got " + shown(entry);
  std::string problem = readNumber(entry, "pin", 0.0, 1.0, true, plan.pinTarget);
  if (problem.empty()) problem = readNumber(entry, "wait", 0.0, 600.0, false, plan.waitBeforeCut);
  if (problem.empty()) problem = readNumber(entry, "via", -1.0, 1.0, false, plan.via);
  if (problem.empty()) problem = readNumber(entry, "delay", 0.0, 600.0, false, plan.startDelay);
  return problem;
}

}  // namespace

bool parsePlans(std::string_view text, const std::string& label, PlanTable& out, std::vector<std::string>& problems,
                std::string& error) {
  std::optional<json> doc = engine::parseJson(text, error);
  if (!doc) {
    error = label + ": " + error;
    return false;
  }
  if (!doc->is_object()) {
    error = label + ": expected an object of plans by level template index, got " + shown(*doc);
    return false;
  }
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    const std::string where = label + ": entry \"" + it.key().substr(0, 40) + "\": ";
    int index = 0;
    if (!indexOf(it.key(), index)) {
      problems.push_back(where + "expected a template index from 0 to " + std::to_string(kMaxPlanIndex));
      continue;
    }
    Plan plan;
    if (std::string problem = readPlan(*it, plan); !problem.empty()) {
      problems.push_back(where + problem);
      continue;
    }
    // The table isn't cleared first: a plan already under this index is replaced, the rest stay.
    out[index] = plan;
  }
  return true;
}

bool readPlanText(const std::filesystem::path& file, std::string& text, std::string& error) {
  if (engine::readFileText(file, engine::ResourceFolder::kDefaultMaxFileBytes, text, error)) return true;
  error = file.string() + ": " + error;
  return false;
}

bool readPlanFile(const std::filesystem::path& file, PlanTable& out, std::vector<std::string>& problems,
                  std::string& error) {
  std::string text;
  // Parsing runs only once the file has been read, so error comes from whichever step failed.
  return readPlanText(file, text, error) && parsePlans(text, file.string(), out, problems, error);
}

}  // namespace app
