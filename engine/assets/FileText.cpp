#include "engine/assets/FileText.h"

#include <fstream>
#include <system_error>

namespace engine {

bool readFileText(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& out, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read the file: " + ec.message();
    return false;
  }
  if (size > maxBytes) {
    error = "file is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  out.resize(static_cast<size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  // The file may have shrunk since it was measured: keep what was read.
  out.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) {
    error = "read error";
    return false;
  }
  return true;
}

}  // namespace engine
