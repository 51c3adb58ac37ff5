#pragma once

// OpenGL 3.3 core entry points, resolved through SDL at renderer start. Included only by the
// render module's sources: nothing outside engine/render talks to GL directly.

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

// The prototypes above are used only for their types (decltype); every call goes through the
// pointers below, so the module never links libGL and works with any context SDL creates
// (GLX under X11, EGL under the offscreen driver).
#define SNIPDROP_GL_FUNCTIONS(X)                                                          \
  X(ActiveTexture) X(AttachShader) X(BindBuffer) X(BindTexture) X(BindVertexArray)        \
  X(BlendFunc) X(BufferData) X(BufferSubData) X(Clear) X(ClearColor) X(CompileShader)     \
  X(CreateProgram) X(CreateShader) X(CullFace) X(DeleteBuffers) X(DeleteProgram)          \
  X(DeleteShader) X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc) X(DepthMask)       \
  X(Disable) X(DrawArrays) X(DrawArraysInstanced) X(DrawElements) X(Enable)               \
  X(EnableVertexAttribArray) X(Finish) X(FrontFace) X(GenBuffers) X(GenTextures)          \
  X(GenVertexArrays) X(GetError) X(GetIntegerv) X(GetProgramInfoLog) X(GetProgramiv)      \
  X(GetShaderInfoLog) X(GetShaderiv) X(GetString) X(GetUniformLocation) X(LinkProgram)    \
  X(PixelStorei) X(ReadBuffer) X(ReadPixels) X(ShaderSource) X(TexImage2D)                \
  X(TexParameteri) X(TexSubImage2D) X(Uniform1f) X(Uniform1i) X(Uniform2f) X(Uniform3f)   \
  X(Uniform4f) X(UniformMatrix3fv) X(UniformMatrix4fv) X(UseProgram)                      \
  X(VertexAttribDivisor) X(VertexAttribPointer) X(Viewport) X(DrawElementsInstanced)

// Entry points a 3.3 context may lack (null then): program binaries (GL 4.1, ARB_get_program_binary).
#define SNIPDROP_GL_OPTIONAL_FUNCTIONS(X) X(GetProgramBinary) X(ProgramBinary) X(ProgramParameteri)

namespace engine::gl {

#define SNIPDROP_GL_DECLARE(name) extern decltype(&::gl##name) name;
SNIPDROP_GL_FUNCTIONS(SNIPDROP_GL_DECLARE)
SNIPDROP_GL_OPTIONAL_FUNCTIONS(SNIPDROP_GL_DECLARE)
#undef SNIPDROP_GL_DECLARE

/// Resolves every entry point from the current context. Needs a current GL 3.3 context; logs
/// and returns false naming the first missing function or a too old version.
bool load();

}  // namespace engine::gl
