/*
 * Defines the pointers behind every gl:: call and fills them through SDL from the current context;
 * they start out null, so load() has to succeed before anything else here is called.
 */
#include "engine/render/GlApi.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "engine/core/Log.h"

namespace engine::gl {

#define SNIPDROP_GL_DEFINE(name) decltype(&::gl##name) name = nullptr;
SNIPDROP_GL_FUNCTIONS(SNIPDROP_GL_DEFINE)
SNIPDROP_GL_OPTIONAL_FUNCTIONS(SNIPDROP_GL_DEFINE)
#undef SNIPDROP_GL_DEFINE

bool load() {
  if (SDL_GL_GetCurrentContext() == nullptr) {
    Log::error("[render] no current OpenGL context to load functions from");
    return false;
  }
// The return leaves load() itself, so the first missing name ends it: pointers already resolved
// stay set, later ones and the optional ones stay unresolved.
#define SNIPDROP_GL_RESOLVE(name)                                                          \
  name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress("gl" #name));             \
  if (name == nullptr) {                                                                  \
    Log::error("[render] OpenGL function gl" #name " is missing");                        \
    return false;                                                                         \
  }
  SNIPDROP_GL_FUNCTIONS(SNIPDROP_GL_RESOLVE)
#undef SNIPDROP_GL_RESOLVE
#define SNIPDROP_GL_RESOLVE_OPTIONAL(name) name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress("gl" #name));
  SNIPDROP_GL_OPTIONAL_FUNCTIONS(SNIPDROP_GL_RESOLVE_OPTIONAL)
#undef SNIPDROP_GL_RESOLVE_OPTIONAL

  GLint major = 0;
  // Zero stands if the query fails, as it does before GL 3.0, and is then rejected as too old.
  GLint minor = 0;
  GetIntegerv(GL_MAJOR_VERSION, &major);
  GetIntegerv(GL_MINOR_VERSION, &minor);
  // 3.2 gives 32 and is refused; 3.3 gives 33 and 4.1 gives 41, which pass.
  if (major * 10 + minor < 33) {
    Log::error("[render] OpenGL " + std::to_string(major) + "." + std::to_string(minor) +
               " context, 3.3 core needed");
    return false;
  }
  return true;
}

}  // namespace engine::gl
