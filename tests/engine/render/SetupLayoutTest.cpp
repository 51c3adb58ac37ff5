// llvmpipe compiles a triangle set-up for each layout of fragment-shader inputs it meets, in
// every context and never from its cache (3-6 ms each at the first draw): the renderer's
// programs share one layout of varyings so that a whole frame of every kind of item needs two.
// A program that leaves the shared layout (a varying of its own, an input it does not read, a
// slot written with a constant) brings a set-up compile back, and this test counts them.
//
// The count comes from the driver's own calls: this executable defines LLVMGetPointerToGlobal,
// which llvmpipe calls for every piece of code it makes (exported for that with
// --export-dynamic-symbol, so the driver binds to it), notes the names and hands on to LLVM's.
#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "GlTestContext.h"

namespace {

std::atomic<int> setupsMade{0};

using GetPointerToGlobal = void* (*)(void*, void*);
using GetValueName = const char* (*)(void*, size_t*);

// LLVM's own function: the next definition after this executable's, or, if the driver's library
// was opened where RTLD_NEXT does not look, the one in the loaded libLLVM.
void* llvmSymbol(const char* name) {
  if (void* next = dlsym(RTLD_NEXT, name)) return next;
  void* found = nullptr;
  struct Search {
    const char* name;
    void** found;
  } search{name, &found};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libLLVM") == nullptr) return 0;
        if (void* library = dlopen(info->dlpi_name, RTLD_NOLOAD | RTLD_LAZY)) {
          *s->found = dlsym(library, s->name);
          dlclose(library);
        }
        return *s->found != nullptr ? 1 : 0;
      },
      &search);
  return found;
}

}  // namespace

extern "C" void* LLVMGetPointerToGlobal(void* engine, void* global) {
  static const auto real = reinterpret_cast<GetPointerToGlobal>(llvmSymbol("LLVMGetPointerToGlobal"));
  static const auto nameOf = reinterpret_cast<GetValueName>(llvmSymbol("LLVMGetValueName2"));
  if (nameOf != nullptr) {
    size_t length = 0;
    const char* name = nameOf(global, &length);
    if (name != nullptr && std::string_view(name, length).starts_with("setup_variant")) ++setupsMade;
  }
  return real != nullptr ? real(engine, global) : nullptr;
}

namespace engine {
namespace {

glm::mat4 at(glm::vec3 position, float scale) {
  return glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
}

TEST(SetupLayout, AFrameOfEveryKindOfItemCompilesTwoTriangleSetUps) {
  GL_TEST_CONTEXT(shared);
  if (shared->renderer->deviceName().find("llvmpipe") == std::string::npos) {
    GTEST_SKIP() << "triangle set-ups are llvmpipe's; this driver is " << shared->renderer->deviceName();
  }
  // A context of its own: the shared one has made its set-ups in earlier tests.
  WindowConfig config;
  config.size = {240, 480};
  config.hidden = true;
  config.vsync = false;
  config.msaaSamples = 0;
  std::unique_ptr<Window> window = Window::create(config);
  ASSERT_NE(window, nullptr);
  MeshLibrary meshes;
  std::unique_ptr<GlRenderer> renderer = GlRenderer::create(meshes);
  ASSERT_NE(renderer, nullptr);

  DrawList list;
  Material outlined;
  outlined.outline = 0.05f;
  Material seeThrough;
  seeThrough.color.a = 0.5f;
  list.mesh(meshes.primitive(Primitive::Cube), at({-0.5f, 1.0f, 0.0f}, 0.5f), outlined);
  list.mesh(meshes.primitive(Primitive::Sphere), at({0.4f, 0.2f, 0.0f}, 0.8f), outlined);
  list.mesh(meshes.primitive(Primitive::Cube), at({0.0f, -1.0f, 0.0f}, 0.6f), seeThrough);
  list.line({-0.8f, -0.6f, 0.0f}, {0.8f, -0.6f, 0.0f}, 0.15f, {0.9f, 0.1f, 0.1f, 1.0f});
  list.particle(Particle{{-0.5f, -1.4f, 0.0f}, 0.4f, {1.0f, 0.9f, 0.1f, 1.0f}});
  Decal shadow;
  shadow.position = {0.0f, -1.5f, 0.0f};
  list.decal(shadow);
  Decal glint;
  glint.kind = Decal::Kind::Glint;
  glint.color = {1.0f, 1.0f, 1.0f, 0.8f};
  list.decal(glint);
  const std::vector<uint8_t> white(4 * 4 * 4, 255);
  const TextureId texture = renderer->createTexture(4, 4, white, "white");
  list.rect({{40.0f, 40.0f}, {60.0f, 40.0f}}, {1.0f, 0.0f, 0.0f, 1.0f});
  list.rect({{120.0f, 100.0f}, {80.0f, 40.0f}, 0.0f, 12.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
  list.image({{60.0f, 200.0f}, {40.0f, 40.0f}}, texture);
  list.image({{160.0f, 200.0f}, {40.0f, 40.0f}, 0.0f, 10.0f}, texture);
  list.text("Hi 42", TextStyle{36, true, 0, 0, TextAlign::Center}, TextPlacement{{120.0f, 440.0f}});

  setupsMade = 0;
  const FrameStats stats = renderer->render(list, Camera::lookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0.4f, 0.5f, 0.3f, 100.0f),
                                            window->drawableSize());
  renderer->finish();
  const int made = setupsMade.load();
  renderer->destroyTexture(texture);
  renderer.reset();
  window.reset();
  ASSERT_TRUE(shared->window->makeCurrent());

  EXPECT_GT(stats.drawCalls, 10u);
  if (made == 0) GTEST_SKIP() << "the driver made no code under the names this test knows";
  // One for the backdrop, one for everything else.
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace engine
