/*
 * Guards resource lookups in two steps: one judges the path's text without touching the disk, the
 * other compares two resolved paths element by element.
 */
#include "engine/assets/AssetPath.h"

#include <algorithm>

namespace engine {

std::optional<std::string> normalizeResourcePath(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::nullopt;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(path.size());
  size_t start = 0;
  // "Maps//./Map0" splits into "Maps", "", "." and "Map0" and comes out as "Maps/Map0". The last
  // segment sets start to size + 1, which ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") {
      if (!out.empty()) out += '/';
      out += segment;
    }
    start = end + 1;
  }
  return out;
}

bool isInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
  // Whole elements are compared, so "/a/bc" is not inside "/a/b".
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  if (f == folder.end()) return true;
  // A canonical folder path may end in an empty element ("/a/b/"): that still matches.
  return std::next(f) == folder.end() && f->empty();
}

}  // namespace engine
