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

/// A program built at its first use instead of when the renderer starts: for passes that draw
/// nothing on most screens (particles, decals, images), whose compile (or load from the cache)
/// then stays off the way to the first frame. A program that does not build is logged once and
/// not tried again; its pass draws nothing.
class DeferredProgram {
 public:
  /// Sources must stay valid (string literals); the cache, when given, must outlive this.
  void set(std::string name, const char* vertexSource, const char* fragmentSource, const ShaderCache* cache);
  /// The program, built now at the first call; null when it does not build. `built` (if given)
  /// is set true on the call that built it, for the caller to look up its uniforms once.
  const ShaderProgram* get(bool* built = nullptr);

 private:
  ShaderProgram program_;
  std::string name_;
  const char* vertexSource_ = nullptr;
  const char* fragmentSource_ = nullptr;
  const ShaderCache* cache_ = nullptr;
  bool tried_ = false;
};

}  // namespace engine
