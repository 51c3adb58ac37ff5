#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

#include "GlTestContext.h"

namespace engine {
namespace {

using test::colorDistance;
using test::GlTestContext;

constexpr PixelImage::Pixel kBackdrop{128, 128, 128, 255};

glm::mat4 at(glm::vec3 position, glm::vec3 scale) {
  return glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
}

Material unlit(float r, float g, float b, float a = 1.0f) { return Material{{r, g, b, a}, 0.0f, true}; }

// Screen pixel of a world point.
PixelImage::Pixel pixelAt(const PixelImage& image, const GlTestContext& gl, glm::vec3 world) {
  const glm::vec3 s = gl.camera().worldToScreen(world, glm::vec2(gl.size()));
  return image.at(static_cast<int>(s.x), static_cast<int>(s.y));
}

int brightness(PixelImage::Pixel p) { return p.r + p.g + p.b; }

TEST(RendererFrame, PrimitivesLinesParticlesAndOverlayLandWhereExpected) {
  GL_TEST_CONTEXT(gl);
  const MeshLibrary& meshes = gl->meshes;
  DrawList list;
  list.mesh(meshes.primitive(Primitive::Cube), at({-0.5f, 1.0f, 0.0f}, glm::vec3(0.5f)), unlit(0.1f, 0.8f, 0.2f));
  list.mesh(meshes.primitive(Primitive::Sphere), at({0.4f, 0.2f, 0.0f}, glm::vec3(0.9f)), Material{});
  list.mesh(meshes.primitive(Primitive::Capsule), at({-0.6f, 0.0f, 0.0f}, glm::vec3(1.0f)), unlit(0.1f, 0.2f, 0.9f));
  list.line({-0.8f, -0.6f, 0.0f}, {0.8f, -0.6f, 0.0f}, 0.15f, {0.9f, 0.1f, 0.1f, 1.0f});
  list.particle(Particle{{-0.5f, -1.4f, 0.0f}, 0.4f, {1.0f, 0.9f, 0.1f, 1.0f}});
  list.rect({{40.0f, 40.0f}, {60.0f, 40.0f}}, {1.0f, 0.0f, 0.0f, 1.0f});
  list.rect({{120.0f, 440.0f}, {200.0f, 60.0f}}, {0.05f, 0.05f, 0.1f, 1.0f});
  const TextStyle style{36, true, 0, 0, TextAlign::Center};
  list.text("Hi 42", style, TextPlacement{{120.0f, 440.0f}});
  FrameStats stats;
  const PixelImage image = gl->renderAndRead(list, &stats);

  // Unlit colours come back as given (sRGB 0.1, 0.8, 0.2).
  EXPECT_LE(colorDistance(pixelAt(image, *gl, {-0.5f, 1.0f, 0.0f}), {26, 204, 51, 255}), 3);
  EXPECT_LE(colorDistance(pixelAt(image, *gl, {-0.6f, 0.0f, 0.0f}), {26, 51, 230, 255}), 3);

  // The sphere is lit from the upper right front: that side is clearly brighter, and the
  // side away from the light still is not black.
  const PixelImage::Pixel lit = pixelAt(image, *gl, {0.4f + 0.22f, 0.2f + 0.22f, 0.2f});
  const PixelImage::Pixel shade = pixelAt(image, *gl, {0.4f - 0.22f, 0.2f - 0.22f, 0.2f});
  EXPECT_GT(brightness(lit), brightness(shade) + 90);
  EXPECT_GT(brightness(shade), 3 * 40);

  // The line: red along its middle, backdrop just past its width.
  const PixelImage::Pixel onLine = pixelAt(image, *gl, {0.0f, -0.6f, 0.0f});
  EXPECT_GT(onLine.r, 180);
  EXPECT_LT(onLine.g, 60);
  EXPECT_LE(colorDistance(pixelAt(image, *gl, {0.0f, -0.6f - 0.15f, 0.0f}), kBackdrop), 2);

  // A round particle: yellow at its centre, backdrop in the corners of its square.
  const PixelImage::Pixel spark = pixelAt(image, *gl, {-0.5f, -1.4f, 0.0f});
  EXPECT_GT(spark.r, 200);
  EXPECT_GT(spark.g, 180);
  EXPECT_LT(spark.b, 60);
  EXPECT_LE(colorDistance(pixelAt(image, *gl, {-0.5f + 0.17f, -1.4f + 0.17f, 0.0f}), kBackdrop), 2);

  // The overlay rectangle is exactly red, with pixel-exact edges.
  EXPECT_LE(colorDistance(image.at(40, 40), {255, 0, 0, 255}), 0);
  EXPECT_LE(colorDistance(image.at(11, 21), {255, 0, 0, 255}), 0);
  EXPECT_LE(colorDistance(image.at(9, 40), kBackdrop), 2);
  EXPECT_LE(colorDistance(image.at(40, 61), kBackdrop), 2);

  // White text on the dark panel: bright pixels inside the text's box and none beside it.
  const glm::ivec2 box = gl->renderer->textSize("Hi 42", style);
  ASSERT_GT(box.x, 40);
  ASSERT_GT(box.y, 20);
  int brightInside = 0;
  int brightOutside = 0;
  for (int y = 412; y < 468; ++y) {
    for (int x = 22; x < 218; ++x) {
      const bool inside = std::abs(x - 120) <= box.x / 2 + 1 && std::abs(y - 440) <= box.y / 2 + 1;
      if (brightness(image.at(x, y)) > 600) (inside ? brightInside : brightOutside) += 1;
    }
  }
  EXPECT_GT(brightInside, 60);
  EXPECT_EQ(brightOutside, 0);

  // Backdrop, three meshes, one line draw, one particle draw, then the two rectangles share
  // a draw and the text has its own.
  EXPECT_EQ(stats.meshes, 3u);
  EXPECT_EQ(stats.lineStrips, 1u);
  EXPECT_EQ(stats.particles, 1u);
  EXPECT_EQ(stats.overlayItems, 3u);
  EXPECT_EQ(stats.drawCalls, 1u + 3u + 1u + 1u + 2u);
}

TEST(RendererFrame, DepthOrderAndSeeThroughMeshes) {
  GL_TEST_CONTEXT(gl);
  const MeshId quad = gl->meshes.primitive(Primitive::Quad);
  const MeshId cube = gl->meshes.primitive(Primitive::Cube);
  DrawList list;
  // Submitted front to back on purpose: depth, not order, decides.
  list.mesh(cube, at({0.0f, 1.0f, 0.0f}, glm::vec3(0.6f)), unlit(0.0f, 1.0f, 0.0f));
  list.mesh(quad, at({0.0f, 0.0f, -1.0f}, glm::vec3(3.0f, 5.0f, 1.0f)), unlit(0.0f, 0.0f, 1.0f));
  // Half-transparent white over the lower part, in front of everything.
  list.mesh(quad, at({0.0f, -1.0f, 1.0f}, glm::vec3(3.0f, 0.6f, 1.0f)), unlit(1.0f, 1.0f, 1.0f, 0.5f));
  // A mirrored quad (negative scale) turns its winding around; it must not vanish to
  // back-face culling. (A closed shape would hide the fault: its inside shows instead.)
  list.mesh(quad, at({0.5f, -1.7f, 0.0f}, glm::vec3(-0.3f, 0.3f, 0.3f)), unlit(1.0f, 0.0f, 0.0f));
  // A cube scaled to nothing draws nothing and breaks nothing.
  list.mesh(cube, at({-0.5f, -1.7f, 0.0f}, glm::vec3(0.0f)), unlit(1.0f, 0.0f, 0.0f));
  const PixelImage image = gl->renderAndRead(list);

  EXPECT_LE(colorDistance(pixelAt(image, *gl, {0.0f, 1.0f, 0.0f}), {0, 255, 0, 255}), 2);
  EXPECT_LE(colorDistance(pixelAt(image, *gl, {0.6f, 1.0f, 0.0f}), {0, 0, 255, 255}), 2);
  const PixelImage::Pixel veiled = pixelAt(image, *gl, {0.0f, -1.0f, 0.0f});
  EXPECT_NEAR(veiled.r, 128, 3);
  EXPECT_NEAR(veiled.g, 128, 3);
  EXPECT_NEAR(veiled.b, 255, 3);
  EXPECT_LE(colorDistance(pixelAt(image, *gl, {0.5f, -1.7f, 0.0f}), {255, 0, 0, 255}), 2);
  EXPECT_LE(colorDistance(pixelAt(image, *gl, {-0.5f, -1.7f, 0.0f}), {0, 0, 255, 255}), 2);
}

TEST(RendererFrame, OverlayShapes) {
  GL_TEST_CONTEXT(gl);
  DrawList list;
  // Rotated a quarter turn: a wide bar becomes a tall one.
  list.rect({{60.0f, 100.0f}, {100.0f, 16.0f}, glm::half_pi<float>()}, {0.0f, 1.0f, 0.0f, 1.0f});
  // Rounded corners: the corner pixel stays backdrop, the middle is filled.
  list.rect({{170.0f, 100.0f}, {80.0f, 80.0f}, 0.0f, 30.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
  // Half-transparent black darkens the backdrop by half.
  list.rect({{60.0f, 300.0f}, {60.0f, 60.0f}}, {0.0f, 0.0f, 0.0f, 0.5f});
  // A soft edge fades from full colour inside to backdrop outside.
  list.rect({{170.0f, 300.0f}, {60.0f, 60.0f}, 0.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  // A plain rectangle off the pixel grid (x 10.3 to 69.7): a pixel whose centre is inside, even
  // by a fifth of a pixel, is fully coloured; none is faded.
  list.rect({{40.0f, 420.0f}, {59.4f, 20.0f}}, {0.0f, 0.0f, 1.0f, 1.0f});
  const PixelImage image = gl->renderAndRead(list);

  EXPECT_LE(colorDistance(image.at(60, 140), {0, 255, 0, 255}), 1);
  EXPECT_LE(colorDistance(image.at(100, 100), kBackdrop), 2);
  EXPECT_LE(colorDistance(image.at(170, 100), {255, 255, 255, 255}), 1);
  EXPECT_LE(colorDistance(image.at(132, 62), kBackdrop), 2);
  EXPECT_LE(colorDistance(image.at(60, 300), {64, 64, 64, 255}), 2);
  EXPECT_LE(colorDistance(image.at(170, 300), {255, 0, 0, 255}), 1);
  const PixelImage::Pixel edge = image.at(200, 300);  // on the rectangle's edge: half faded
  EXPECT_GT(edge.r, 160);
  EXPECT_LT(edge.r, 230);
  EXPECT_LE(colorDistance(image.at(213, 300), kBackdrop), 2);
  for (int x : {10, 11, 40, 68, 69}) EXPECT_EQ(colorDistance(image.at(x, 420), {0, 0, 255, 255}), 0) << "x " << x;
  EXPECT_LE(colorDistance(image.at(9, 420), kBackdrop), 2);
  EXPECT_LE(colorDistance(image.at(70, 420), kBackdrop), 2);
}

// Overlay items of different kinds in one frame switch programs, textures and per-kind
// settings between their draws: each must look exactly as it does drawn alone, whatever kind
// came before it. Fills and texts alternate both ways, around an image and a rounded fill.
TEST(RendererFrame, OverlayItemsInARowLookAsEachDrawnAlone) {
  GL_TEST_CONTEXT(gl);
  const uint8_t yellow[4] = {255, 230, 0, 255};
  const TextureId texture = gl->renderer->createTexture(1, 1, yellow, "yellow");
  const TextStyle style{28, true, 0, 0, TextAlign::Center};
  using Add = void (*)(DrawList&, TextureId, const TextStyle&);
  const Add items[] = {
      [](DrawList& l, TextureId, const TextStyle&) { l.rect({{60.0f, 30.0f}, {100.0f, 40.0f}}, {0.9f, 0.2f, 0.1f, 1.0f}); },
      [](DrawList& l, TextureId, const TextStyle& s) { l.text("Ab", s, TextPlacement{{60.0f, 100.0f}}); },
      [](DrawList& l, TextureId, const TextStyle&) {
        l.rect({{60.0f, 170.0f}, {100.0f, 40.0f}, 0.0f, 12.0f}, {0.1f, 0.3f, 0.9f, 0.8f});
      },
      [](DrawList& l, TextureId, const TextStyle& s) { l.text("Cd", s, TextPlacement{{60.0f, 240.0f}}); },
      [](DrawList& l, TextureId t, const TextStyle&) { l.image({{60.0f, 310.0f}, {60.0f, 40.0f}}, t); },
      [](DrawList& l, TextureId, const TextStyle& s) { l.text("Ef", s, TextPlacement{{180.0f, 100.0f}}); },
      [](DrawList& l, TextureId, const TextStyle&) { l.rect({{180.0f, 380.0f}, {80.0f, 50.0f}}, {0.2f, 0.8f, 0.3f, 1.0f}); },
  };
  const PixelImage empty = gl->renderAndRead(DrawList{});
  DrawList all;
  std::vector<PixelImage> alone;
  for (Add add : items) {
    add(all, texture, style);
    DrawList one;
    add(one, texture, style);
    alone.push_back(gl->renderAndRead(one));
  }
  const PixelImage together = gl->renderAndRead(all);
  gl->renderer->destroyTexture(texture);

  for (size_t i = 0; i < alone.size(); ++i) {
    int drawn = 0;
    int wrong = 0;
    for (int y = 0; y < together.height; ++y) {
      for (int x = 0; x < together.width; ++x) {
        if (colorDistance(alone[i].at(x, y), empty.at(x, y)) == 0) continue;
        ++drawn;
        if (colorDistance(together.at(x, y), alone[i].at(x, y)) != 0) ++wrong;
      }
    }
    EXPECT_GT(drawn, 100) << "item " << i;
    EXPECT_EQ(wrong, 0) << "item " << i << ": " << wrong << " of its " << drawn << " pixels differ";
  }
}

TEST(RendererFrame, ALetterboxedCanvasDrawsOnlyInsideItsRectangle) {
  GL_TEST_CONTEXT(gl);
  // The test window is 240 x 480; a canvas of 100 x 200 sits at (70, 140), the rest is a bar.
  const CanvasRect canvas{{70, 140}, {100, 200}};
  DrawList list;
  list.rect({{50.0f, 100.0f}, {500.0f, 500.0f}}, {1.0f, 0.0f, 0.0f, 1.0f});  // covers the whole canvas
  Environment env;
  env.backgroundTop = env.backgroundBottom = {0.5f, 0.5f, 0.5f};
  gl->renderer->setEnvironment(env);
  gl->renderer->render(list, gl->camera(), canvas, gl->size(), glm::vec3(0.0f, 0.0f, 0.2f));
  PixelImage image;
  ASSERT_TRUE(gl->renderer->readPixels(image));
  ASSERT_EQ(image.width, gl->size().x);
  ASSERT_EQ(image.height, gl->size().y);
  // Overlay pixels are canvas pixels: (0, 0) of the overlay is the canvas's corner.
  EXPECT_LE(colorDistance(image.at(71, 141), {255, 0, 0, 255}), 0);
  EXPECT_LE(colorDistance(image.at(168, 338), {255, 0, 0, 255}), 0);
  // Beside the canvas the bars keep their colour, on every side.
  for (glm::ivec2 p : {glm::ivec2(69, 200), glm::ivec2(171, 200), glm::ivec2(120, 139), glm::ivec2(120, 341),
                       glm::ivec2(0, 0), glm::ivec2(239, 479)}) {
    EXPECT_LE(colorDistance(image.at(p.x, p.y), {0, 0, 51, 255}), 1) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace engine
