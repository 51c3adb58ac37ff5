#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/System.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"

namespace engine {
namespace {

// Adds what the interface and a rope would to each frame: a line, a rounded fill, a text with an
// outline and, when it has one, an image.
class OverlayItems final : public System {
 public:
  OverlayItems(GraphicsSystem& g, TextureId image) : g_(g), image_(image) {}
  int order() const override { return 700; }  // after the scene's list, before the frame is shown
  void render(World&) override {
    DrawList& list = g_.drawList();
    list.line({-2, -2, 0}, {2, 1, 0}, 0.2f, {0.9f, 0.5f, 0.1f, 1.0f});
    Rect2D box;
    box.center = {32, 100};
    box.size = {40, 20};
    box.cornerRadius = 6;
    list.rect(box, {0.2f, 0.6f, 0.9f, 0.8f});
    TextStyle style;
    style.pixelSize = 14;
    style.outline = 1;
    TextPlacement at;
    at.position = {32, 20};
    list.text("Play 12", style, at);
    if (image_) {
      Rect2D picture;
      picture.center = {20, 60};
      picture.size = {16, 16};
      list.image(picture, image_);
    }
  }

 private:
  GraphicsSystem& g_;
  TextureId image_;
};

struct Case {
  const char* name;
  bool aside;
  bool imageBeforeFirstFrame;  // takes the renderer (and with it the context) before any frame
};

struct Frames {
  bool rendering = false;
  std::vector<PixelImage> shots;
};

// Frames 1 and 3 of a small scene: meshes made before the renderer starts and after (a capsule of
// its own size, added to the library while the renderer may still be starting), see-through and
// outlined ones with their shadows, and the overlay above.
Frames firstFrames(const Case& c, const std::filesystem::path& folder) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Frames out;
  World world;
  Screen screen{64, 128};
  world.provide<Screen>(&screen);
  GraphicsConfig config;
  config.mode = GraphicsConfig::Mode::Offscreen;
  config.windowSize = {screen.width, screen.height};
  config.msaaSamples = 0;
  config.startRendererAside = c.aside;
  GraphicsSystem& graphics = GraphicsSystem::install(world, config, &screen);
  out.rendering = graphics.rendering();
  if (!out.rendering) return out;
  graphics.environment().dropShadowStrength = 0.6f;

  GameObject& camera = world.createObject("Camera");
  camera.transform().setPosition({0, 0, 10});
  camera.addComponent<SceneCamera>();
  auto add = [&](Primitive shape, glm::vec3 at, glm::vec4 color, float outline) -> MeshRenderer& {
    GameObject& o = world.createObject("Part");
    o.transform().setPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.primitive = shape;
    auto material = std::make_shared<Material>();
    material->color = color;
    material->outline = outline;
    r.setSharedMaterials({material});
    return r;
  };
  add(Primitive::Cube, {-1.5f, 1, 0}, {0.8f, 0.2f, 0.2f, 1}, 0.05f);
  add(Primitive::Sphere, {1.5f, 1, 0}, {0.2f, 0.8f, 0.2f, 1}, 0.0f);
  add(Primitive::Cube, {0, 0, 1}, {0.9f, 0.9f, 0.2f, 0.5f}, 0.0f);
  MeshRenderer& capsule = add(Primitive::Capsule, {0, -2, 0}, {0.3f, 0.3f, 0.9f, 1}, 0.04f);
  capsule.capsuleRadius = 0.4f;
  capsule.capsuleHeight = 1.7f;

  TextureId image;
  if (c.imageBeforeFirstFrame) {
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
    GlRenderer* renderer = graphics.renderer();
    if (renderer == nullptr) {
      ADD_FAILURE() << "the renderer did not start";
      return out;
    }
    image = renderer->createTexture(8, 8, pixels, "checker");
  }
  world.addSystem<OverlayItems>(graphics, image);

  for (int frame = 1; frame <= 3; ++frame) {
    const std::string path = (folder / (std::string(c.name) + "-" + std::to_string(frame) + ".png")).string();
    if (frame != 2) graphics.requestScreenshot(path);
    world.runFrame(1.0 / 60.0);
    if (frame == 2) continue;
    PixelImage shot;
    EXPECT_TRUE(loadImage(path, shot)) << c.name << " frame " << frame;
    out.shots.push_back(std::move(shot));
  }
  return out;
}

// A renderer started aside (its programs built and drawn once on a helper thread while the scene
// is built) draws the same pixels as one started in place, from the first frame on, whether the
// context comes back at the first frame or earlier, at a texture's upload.
TEST(RendererStart, StartedAsideItDrawsWhatItDrawsStartedInPlace) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("snipdrop-renderer-start-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const bool images[] = {false, true};
  for (bool image : images) {
    const Frames inPlace = firstFrames({image ? "in-place-image" : "in-place", false, image}, folder);
    if (!inPlace.rendering) GTEST_SKIP() << "no OpenGL 3.3 context here";
    const Frames aside = firstFrames({image ? "aside-image" : "aside", true, image}, folder);
    ASSERT_TRUE(aside.rendering);
    ASSERT_EQ(inPlace.shots.size(), 2u);
    ASSERT_EQ(aside.shots.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(std::string(image ? "with an image, " : "") + (i == 0 ? "frame 1" : "frame 3"));
      EXPECT_EQ(aside.shots[i].width, inPlace.shots[i].width);
      EXPECT_EQ(aside.shots[i].height, inPlace.shots[i].height);
      EXPECT_TRUE(aside.shots[i].rgba == inPlace.shots[i].rgba) << "the pixels differ";
    }
    // The scene is really drawn: the frame is not one colour.
    const std::vector<uint8_t>& px = aside.shots[0].rgba;
    bool varied = false;
    for (size_t p = 4; p < px.size() && !varied; p += 4) varied = px[p] != px[0] || px[p + 1] != px[1] || px[p + 2] != px[2];
    EXPECT_TRUE(varied);
  }
  std::filesystem::remove_all(folder);
}

// A world that ends while its renderer is still starting waits for it and closes cleanly.
TEST(RendererStart, AWorldThatEndsBeforeItsFirstFrameWaitsForTheStart) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  for (int round = 0; round < 2; ++round) {
    World world;
    Screen screen{64, 128};
    GraphicsConfig config;
    config.mode = GraphicsConfig::Mode::Offscreen;
    config.windowSize = {screen.width, screen.height};
    config.msaaSamples = 0;
    config.startRendererAside = true;
    GraphicsSystem& graphics = GraphicsSystem::install(world, config, &screen);
    if (!graphics.rendering()) GTEST_SKIP() << "no OpenGL 3.3 context here";
  }
}

}  // namespace
}  // namespace engine
