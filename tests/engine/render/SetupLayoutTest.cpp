// llvmpipe compiles a triangle set-up for each layout of fragment-shader inputs it meets, in
// every context and never from its cache (3-6 ms each at the first draw): the renderer's
// programs share one layout of varyings so that a whole frame of every kind of item needs two.
// A program that leaves the shared layout (a varying of its own, an input it does not read, a
// slot written with a constant) brings a set-up compile back, and this test counts them.
// Besides, it makes a program's code for each draw state at the first draw in it: the
// renderer's warm-up draws every kind of item in the states frames draw them with, so that no
// frame after it waits for code.
//
// The counts come from the driver's own calls: this executable defines LLVMGetPointerToGlobal,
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
std::atomic<int> codeMade{0};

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
  ++codeMade;
  return real != nullptr ? real(engine, global) : nullptr;
}

namespace engine {
namespace {

glm::mat4 at(glm::vec3 position, float scale) {
  return glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
}

// Every kind of item the renderer draws: outlined meshes (with the shadows of a box and of a
// round shape), a see-through one, a line, a particle, both kinds of decal, rectangles and
// images (plain and rounded) and a text. `texture` is an image's.
void addEveryKindOfItem(DrawList& list, const MeshLibrary& meshes, TextureId texture) {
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
  list.rect({{40.0f, 40.0f}, {60.0f, 40.0f}}, {1.0f, 0.0f, 0.0f, 1.0f});
  list.rect({{120.0f, 100.0f}, {80.0f, 40.0f}, 0.0f, 12.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
  list.image({{60.0f, 200.0f}, {40.0f, 40.0f}}, texture);
  list.image({{160.0f, 200.0f}, {40.0f, 40.0f}, 0.0f, 10.0f}, texture);
  list.text("Hi 42", TextStyle{36, true, 0, 0, TextAlign::Center}, TextPlacement{{120.0f, 440.0f}});
}

// A window and context of their own, with a renderer in them: the shared context has made its
// code in earlier tests. Puts the shared context back when it goes.
struct FreshContext {
  MeshLibrary meshes;
  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
  TextureId image;

  explicit FreshContext(const test::GlTestContext& shared) : shared_(shared) {
    WindowConfig config;
    config.size = {240, 480};
    config.hidden = true;
    config.vsync = false;
    config.msaaSamples = 0;
    window = Window::create(config);
    if (window) renderer = GlRenderer::create(meshes);
    // Sprites are RGBA8 images of sizes that are no powers of two, like this one.
    const std::vector<uint8_t> white(6 * 5 * 4, 255);
    if (renderer) image = renderer->createTexture(6, 5, white, "white");
  }
  ~FreshContext() {
    if (renderer) renderer->destroyTexture(image);
    renderer.reset();
    window.reset();
    EXPECT_TRUE(shared_.window->makeCurrent());
  }
  FreshContext(const FreshContext&) = delete;
  FreshContext& operator=(const FreshContext&) = delete;

  FrameStats drawEveryKindOfItem() {
    DrawList list;
    addEveryKindOfItem(list, meshes, image);
    const FrameStats stats = renderer->render(
        list, Camera::lookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0.4f, 0.5f, 0.3f, 100.0f), window->drawableSize());
    renderer->finish();
    return stats;
  }

 private:
  const test::GlTestContext& shared_;
};

bool onLlvmpipe(const test::GlTestContext& shared) {
  return shared.renderer->deviceName().find("llvmpipe") != std::string::npos;
}

TEST(SetupLayout, AFrameOfEveryKindOfItemCompilesTwoTriangleSetUps) {
  GL_TEST_CONTEXT(shared);
  if (!onLlvmpipe(*shared)) {
    GTEST_SKIP() << "triangle set-ups are llvmpipe's; this driver is " << shared->renderer->deviceName();
  }
  FreshContext fresh(*shared);
  ASSERT_NE(fresh.renderer, nullptr);
  setupsMade = 0;
  const FrameStats stats = fresh.drawEveryKindOfItem();
  const int made = setupsMade.load();

  EXPECT_GT(stats.drawCalls, 10u);
  if (made == 0) GTEST_SKIP() << "the driver made no code under the names this test knows";
  // One for the backdrop, one for everything else.
  EXPECT_EQ(made, 2);
}

TEST(SetupLayout, AfterTheWarmUpAFrameOfEveryKindOfItemMakesNoCode) {
  GL_TEST_CONTEXT(shared);
  if (!onLlvmpipe(*shared)) GTEST_SKIP() << "the code counted is llvmpipe's; this driver is " << shared->renderer->deviceName();
  FreshContext fresh(*shared);
  ASSERT_NE(fresh.renderer, nullptr);
  codeMade = 0;
  fresh.renderer->warmUp(fresh.meshes);
  const int byWarmUp = codeMade.load();
  codeMade = 0;
  const FrameStats stats = fresh.drawEveryKindOfItem();
  const int byFrame = codeMade.load();

  EXPECT_GT(stats.drawCalls, 10u);
  if (byWarmUp == 0) GTEST_SKIP() << "the driver made no code that this test sees";
  EXPECT_EQ(byFrame, 0) << "the warm-up made " << byWarmUp << " pieces of code; the frame after it made more";
}

}  // namespace
}  // namespace engine
