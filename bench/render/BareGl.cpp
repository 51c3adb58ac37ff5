// The floor for start-up cost: a bare SDL2 + OpenGL 3.3 program that opens a 540x1163 window,
// compiles one tiny shader, draws one triangle, waits for it and quits. Timed from outside
// beside bench_render_start.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>

namespace {

template <class F>
F load(const char* name) {
  return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

const char* kVertex = "#version 330 core\nvoid main(){vec2 p=vec2(float(gl_VertexID&1),float(gl_VertexID>>1));"
                      "gl_Position=vec4(p-0.5,0.0,1.0);}";
const char* kFragment = "#version 330 core\nout vec4 c;void main(){c=vec4(1.0,0.4,0.3,1.0);}";

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 1163,
                                        SDL_WINDOW_OPENGL);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
    return 1;
  }
  auto clearColor = load<decltype(&glClearColor)>("glClearColor");
  auto clear = load<decltype(&glClear)>("glClear");
  auto createShader = load<decltype(&glCreateShader)>("glCreateShader");
  auto shaderSource = load<decltype(&glShaderSource)>("glShaderSource");
  auto compileShader = load<decltype(&glCompileShader)>("glCompileShader");
  auto createProgram = load<decltype(&glCreateProgram)>("glCreateProgram");
  auto attachShader = load<decltype(&glAttachShader)>("glAttachShader");
  auto linkProgram = load<decltype(&glLinkProgram)>("glLinkProgram");
  auto useProgram = load<decltype(&glUseProgram)>("glUseProgram");
  auto genVertexArrays = load<decltype(&glGenVertexArrays)>("glGenVertexArrays");
  auto bindVertexArray = load<decltype(&glBindVertexArray)>("glBindVertexArray");
  auto drawArrays = load<decltype(&glDrawArrays)>("glDrawArrays");
  auto finish = load<decltype(&glFinish)>("glFinish");

  GLuint vs = createShader(GL_VERTEX_SHADER);
  shaderSource(vs, 1, &kVertex, nullptr);
  compileShader(vs);
  GLuint fs = createShader(GL_FRAGMENT_SHADER);
  shaderSource(fs, 1, &kFragment, nullptr);
  compileShader(fs);
  GLuint program = createProgram();
  attachShader(program, vs);
  attachShader(program, fs);
  linkProgram(program);
  GLuint vao = 0;
  genVertexArrays(1, &vao);

  clearColor(0.5f, 0.7f, 0.9f, 1.0f);
  clear(GL_COLOR_BUFFER_BIT);
  useProgram(program);
  bindVertexArray(vao);
  drawArrays(GL_TRIANGLE_STRIP, 0, 4);
  finish();
  SDL_GL_SwapWindow(window);

  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
