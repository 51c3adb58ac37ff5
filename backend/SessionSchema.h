#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace backend {

/// Checks a posted analytics record against the record the game sends: every key present, no
/// other key, each value of its type (strings may be null, integers fit in 32 bits), and a
/// session key in the 8-4-4-4-12 lower-case hexadecimal form. Returns "" when it holds, else one
/// line naming the first key that does not (as a path, e.g. "session.games[2].status").
std::string validateSessionRecord(const nlohmann::json& record);

}  // namespace backend
