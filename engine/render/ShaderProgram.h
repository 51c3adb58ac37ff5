#pragma once

#include <cstdint>
#include <string>

namespace engine {

class ShaderCache;

/// A linked GL program. Compile and link errors are logged with the program's name and the
/// driver's message; a failed program is !valid() and must not be used.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  /// Compiles and links; false (logged) on failure. With a cache, a program linked on an earlier
  /// run by the same driver is loaded from it instead, and a freshly linked one is stored there.
  bool build(const std::string& name, const char* vertexSource, const char* fragmentSource,
             const ShaderCache* cache = nullptr);
  bool valid() const { return program_ != 0; }
  void use() const;
  /// Location of a uniform (-1 when the compiler dropped it, which GL ignores on upload).
  int uniform(const char* name) const;
  uint32_t id() const { return program_; }

 private:
  uint32_t program_ = 0;
};

}  // namespace engine
