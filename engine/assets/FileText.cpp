#include "engine/assets/FileText.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

std::string overLimit(std::uintmax_t maxBytes) {
  return "over the limit of " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

bool readFileText(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& out, std::string& error) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (ec) {
    error = "cannot read the file: " + ec.message();
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = "is a folder, not a file";
    return false;
  }
  // A file's size, when it has one, is the first piece read (and a byte more, to see the end):
  // a small file is read in one piece and kept in no more room than it needs.
  std::uintmax_t firstPiece = 0;
  if (std::filesystem::is_regular_file(status)) {
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > maxBytes) {
      error = "file is " + std::to_string(size) + " bytes, " + overLimit(maxBytes);
      return false;
    }
    if (!ec) firstPiece = size + 1;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  // Read in pieces up to one byte past the limit: a device or a pipe has no size to check first,
  // and a file may grow while it is read.
  out.clear();
  constexpr size_t kPiece = 64 * 1024;
  while (in && out.size() <= maxBytes) {
    const size_t before = out.size();
    const std::uintmax_t piece = before == 0 && firstPiece > 0 ? firstPiece : kPiece;
    const size_t want = static_cast<size_t>(std::min<std::uintmax_t>(piece, maxBytes + 1 - before));
    out.resize(before + want);
    in.read(out.data() + before, static_cast<std::streamsize>(want));
    out.resize(before + static_cast<size_t>(in.gcount()));
  }
  if (out.size() > maxBytes) {
    out.clear();
    error = "is longer than the limit of " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  if (in.bad()) {
    error = "read error";
    return false;
  }
  return true;
}

}  // namespace engine
