#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

/// Reads a whole file into `out`. Refuses folders and anything longer than `maxBytes` (also a
/// device or a pipe, which is read only up to the limit), so that a stray huge file cannot
/// exhaust memory. On failure `error` says why (without the file name; callers add it).
bool readFileText(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& out, std::string& error);

}  // namespace engine
