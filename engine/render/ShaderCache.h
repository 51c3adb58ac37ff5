#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// Linked GL programs kept as driver binaries in a folder (the game's data folder), so that a
/// later start loads them instead of compiling GLSL again. A binary is keyed by the program's
/// sources and the driver (renderer, version), so an updated driver or shader is compiled afresh;
/// one the driver refuses is compiled afresh and replaced. Unusable (everything compiles from
/// source) without a folder or when the driver offers no program binary format.
class ShaderCache {
 public:
  /// Needs the current context (it asks the driver what it supports).
  explicit ShaderCache(std::string folder);

  bool usable() const { return usable_; }
  const std::string& folder() const { return folder_; }

  /// A linked program from the stored binary, or 0 when there is none that fits.
  uint32_t load(const std::string& name, const char* vertexSource, const char* fragmentSource) const;
  /// Stores a program linked with GL_PROGRAM_BINARY_RETRIEVABLE_HINT. Failures are logged.
  void store(const std::string& name, const char* vertexSource, const char* fragmentSource, uint32_t program) const;

  /// Programs loaded from binaries and stored so far.
  uint32_t loaded() const { return loaded_; }
  uint32_t stored() const { return stored_; }

 private:
  std::string path(const std::string& name) const;
  uint64_t key(const char* vertexSource, const char* fragmentSource) const;

  std::string folder_;
  std::string driver_;
  bool usable_ = false;
  mutable uint32_t loaded_ = 0;
  mutable uint32_t stored_ = 0;
};

}  // namespace engine
