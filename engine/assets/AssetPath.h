#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A resource path names a file under the resource folder by a relative, '/'-separated path
/// without extension ("Maps/Map0"). Returns it with empty and "." segments dropped, or nullopt
/// when it could name something outside the folder: absolute, a ".." segment, a backslash or a
/// NUL character. "" (the folder itself) stays "".
std::optional<std::string> normalizeResourcePath(std::string_view path);

/// True when `file` lies inside `folder` (or is it); both must already be canonical.
bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& file);

}  // namespace engine
