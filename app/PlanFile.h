#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/Autoplay.h"

namespace app {

/// The winning plans the level checker stores in Maps/Plans.json, by template index:
///
///   {"4": {"pin": 0.62, "wait": 0.5, "via": -1, "delay": 0}, ...}
///
/// "pin" (a fraction of the track, 0 to 1) is required; "wait" and "delay" (seconds, 0 to 600)
/// and "via" (-1, or a fraction of the track) are optional; other keys are ignored.
using PlanTable = std::map<int, Plan>;

/// Highest template index a plan file may name.
inline constexpr int kMaxPlanIndex = 100000;

/// Parses the text of a plan file named `label` in messages. An entry that is not a valid plan
/// is left out and gets one line in `problems` naming the file, the entry and the field. Returns
/// false with `error` set when the text is not a JSON object at all. Never throws.
bool parsePlans(std::string_view text, const std::string& label, PlanTable& out, std::vector<std::string>& problems,
                std::string& error);

/// Reads the text of a plan file (at most the size of a prefab file). False with `error` naming
/// the file when it cannot be read.
bool readPlanText(const std::filesystem::path& file, std::string& text, std::string& error);

/// Reads and parses a plan file (at most the size of a prefab file). False with `error` naming
/// the file when it cannot be read or is not a JSON object.
bool readPlanFile(const std::filesystem::path& file, PlanTable& out, std::vector<std::string>& problems,
                  std::string& error);

}  // namespace app
