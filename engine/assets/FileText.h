#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

/// Reads a whole file into `out`. Refuses files larger than `maxBytes` so that a stray huge file
/// cannot exhaust memory. On failure `error` says why (without the file name; callers add it).
bool readFileText(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& out, std::string& error);

}  // namespace engine
