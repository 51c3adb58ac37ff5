#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace engine::test {

/// A resource folder on disk for one test, removed afterwards.
class TempAssets {
 public:
  TempAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "snipdrop-assets-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    root_ = dir_ / "assets";
    std::filesystem::create_directories(root_);
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  /// The resource root (inside the temporary folder, which also has room for "outside" files).
  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& outside() const { return dir_; }

  /// Writes a file under the root, making its folders.
  std::filesystem::path write(const std::string& rel, const std::string& text) const {
    return writeAt(root_ / rel, text);
  }
  static std::filesystem::path writeAt(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path root_;
};

}  // namespace engine::test
