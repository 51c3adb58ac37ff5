// The floor for start-up cost: a bare SDL2 + OpenGL 3.3 program that opens a 540x1163 window
// with a core context, clears it once, swaps and quits. Timed from outside beside the game
// (bench/render/startup.sh) and bench_render_start.
//
// With --triangle it also asks for a depth buffer, as the game does, and draws one triangle over
// the whole window with the smallest program (one interpolated vec2) before the swap: what any
// first frame that draws at all costs on top of a clear. On a software driver that is its code
// generator's first compile, and the memory it keeps for it.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstring>

#include "engine/render/FirstFrameMark.h"

namespace {

using CreateShader = GLuint (*)(GLenum);
using ShaderSource = void (*)(GLuint, GLsizei, const GLchar* const*, const GLint*);
using OneName = void (*)(GLuint);
using CreateProgram = GLuint (*)();
using AttachShader = void (*)(GLuint, GLuint);
using GenVertexArrays = void (*)(GLsizei, GLuint*);
using DrawArrays = void (*)(GLenum, GLint, GLsizei);

template <class F>
F glFunction(const char* name) {
  return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// One triangle that covers the viewport, coloured by where it is.
bool drawTriangle() {
  const auto createShader = glFunction<CreateShader>("glCreateShader");
  const auto shaderSource = glFunction<ShaderSource>("glShaderSource");
  const auto compileShader = glFunction<OneName>("glCompileShader");
  const auto createProgram = glFunction<CreateProgram>("glCreateProgram");
  const auto attachShader = glFunction<AttachShader>("glAttachShader");
  const auto linkProgram = glFunction<OneName>("glLinkProgram");
  const auto useProgram = glFunction<OneName>("glUseProgram");
  const auto genVertexArrays = glFunction<GenVertexArrays>("glGenVertexArrays");
  const auto bindVertexArray = glFunction<OneName>("glBindVertexArray");
  const auto drawArrays = glFunction<DrawArrays>("glDrawArrays");
  if (!createShader || !shaderSource || !compileShader || !createProgram || !attachShader || !linkProgram ||
      !useProgram || !genVertexArrays || !bindVertexArray || !drawArrays) {
    return false;
  }
  const char* vertex =
      "#version 330 core\n"
      "out vec2 place;\n"
      "void main() {\n"
      "  place = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
      "  gl_Position = vec4(place * 2.0 - 1.0, 0.0, 1.0);\n"
      "}\n";
  const char* fragment =
      "#version 330 core\n"
      "in vec2 place;\n"
      "out vec4 color;\n"
      "void main() { color = vec4(place, 0.5, 1.0); }\n";
  const GLuint vs = createShader(GL_VERTEX_SHADER);
  const GLuint fs = createShader(GL_FRAGMENT_SHADER);
  shaderSource(vs, 1, &vertex, nullptr);
  shaderSource(fs, 1, &fragment, nullptr);
  compileShader(vs);
  compileShader(fs);
  const GLuint program = createProgram();
  attachShader(program, vs);
  attachShader(program, fs);
  linkProgram(program);
  useProgram(program);
  GLuint vao = 0;
  genVertexArrays(1, &vao);
  bindVertexArray(vao);
  drawArrays(GL_TRIANGLES, 0, 3);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool triangle = argc > 1 && std::strcmp(argv[1], "--triangle") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  if (triangle) SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 1163,
                                        SDL_WINDOW_OPENGL);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
    return 1;
  }
  auto clearColor = reinterpret_cast<decltype(&glClearColor)>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<decltype(&glClear)>(SDL_GL_GetProcAddress("glClear"));
  clearColor(0.5f, 0.7f, 0.9f, 1.0f);
  clear(triangle ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
  if (triangle && !drawTriangle()) {
    std::fprintf(stderr, "no GL 3.3 entry points for the triangle\n");
    return 1;
  }
  SDL_GL_SwapWindow(window);
  engine::markFirstFrame();

  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
