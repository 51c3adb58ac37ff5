/*
 * Compiles and links GL programs, going through the shader cache when it is usable. build tries
 * the cache first, falls back to compiling both stages, and stores a fresh link for the next
 * start. DeferredProgram keeps the arguments from set and calls build from the first get, so a
 * caller must be ready for null there.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/ShaderCache.h"

namespace engine {
namespace {

// Returns 0 after logging and deleting the failed shader, so the caller has just the successful
// stages to clean up.
GLuint compile(const std::string& name, GLenum stage, const char* source) {
  GLuint shader = gl::CreateShader(stage);
  gl::ShaderSource(shader, 1, &source, nullptr);
  gl::CompileShader(shader);
  GLint ok = GL_FALSE;
  gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char message[1024] = {};
    gl::GetShaderInfoLog(shader, sizeof(message), nullptr, message);
    Log::error("[render] shader '" + name + (stage == GL_VERTEX_SHADER ? "' vertex" : "' fragment") +
               " stage does not compile: " + message);
    gl::DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (program_ != 0) gl::DeleteProgram(program_);
}

bool ShaderProgram::build(const std::string& name, const char* vertexSource, const char* fragmentSource,
                          const ShaderCache* cache) {
  const bool cached = cache && cache->usable();
  if (cached) {
    if (const GLuint program = cache->load(name, vertexSource, fragmentSource)) {
      if (program_ != 0) gl::DeleteProgram(program_);
      program_ = program;
      return true;
    }
  }
  // Both stages are compiled before either is checked, so one run logs the errors of both.
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  if (vs == 0 || fs == 0) {
    if (vs != 0) gl::DeleteShader(vs);
    if (fs != 0) gl::DeleteShader(fs);
    return false;
  }
  GLuint program = gl::CreateProgram();
  // The hint takes effect at link time, so it has to be set before glLinkProgram.
  if (cached) gl::ProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  gl::AttachShader(program, vs);
  gl::AttachShader(program, fs);
  gl::LinkProgram(program);
  // An attached shader is merely marked for deletion here; GL frees it along with the program.
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  GLint ok = GL_FALSE;
  gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char message[1024] = {};
    gl::GetProgramInfoLog(program, sizeof(message), nullptr, message);
    Log::error("[render] shader '" + name + "' does not link: " + message);
    gl::DeleteProgram(program);
    return false;
  }
  if (cached) cache->store(name, vertexSource, fragmentSource, program);
  // The old program is replaced only after the new one has linked, so a failed build leaves
  // program_ as it was.
  if (program_ != 0) gl::DeleteProgram(program_);
  program_ = program;
  return true;
}

void ShaderProgram::use() const { gl::UseProgram(program_); }

void DeferredProgram::set(std::string name, const char* vertexSource, const char* fragmentSource,
                          const ShaderCache* cache) {
  name_ = std::move(name);
  vertexSource_ = vertexSource;
  fragmentSource_ = fragmentSource;
  cache_ = cache;
  // Lets the next get build from the new sources; a program built earlier stays in place until
  // that succeeds.
  tried_ = false;
}

const ShaderProgram* DeferredProgram::get(bool* built) {
  if (built) *built = false;
  if (!tried_ && vertexSource_ && fragmentSource_) {
    // Set before building, so a failure is not compiled and logged again on each later call.
    tried_ = true;
    if (program_.build(name_, vertexSource_, fragmentSource_, cache_) && built) *built = true;
  }
  return program_.valid() ? &program_ : nullptr;
}

// Locations belong to one linked program, so look them up again after a rebuild.
int ShaderProgram::uniform(const char* name) const { return gl::GetUniformLocation(program_, name); }

}  // namespace engine
