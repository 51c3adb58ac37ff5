// Shadows that opaque meshes cast on the backdrop: where they fall, how dark, and how their edge
// fades, read back from a rendered frame.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "GlTestContext.h"

namespace engine {
namespace {

using test::GlTestContext;

constexpr int kBackdrop = 128;  // grey 0.5

glm::mat4 at(glm::vec3 position, glm::vec3 scale) {
  return glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
}

Material unlit(float r, float g, float b) { return Material{{r, g, b, 1.0f}, 0.0f, true}; }

// The grey backdrop, shadows half as dark as black, thrown straight down by 1.2 units.
Environment shadowed(float softness) {
  Environment env;
  env.backgroundTop = env.backgroundBottom = {0.5f, 0.5f, 0.5f};
  env.backgroundGlow = 0.0f;
  env.vignette = 0.0f;
  env.dropShadowStrength = 0.5f;
  env.dropShadowColor = {0.0f, 0.0f, 0.0f};
  env.dropShadowOffset = {0.0f, -1.2f, 0.0f};
  env.dropShadowSoftness = softness;
  return env;
}

PixelImage render(GlTestContext& gl, const DrawList& list, const Environment& env) {
  gl.renderer->setEnvironment(env);
  gl.renderer->render(list, gl.camera(), gl.size());
  PixelImage image;
  EXPECT_TRUE(gl.renderer->readPixels(image));
  if (const char* dump = std::getenv("DROPSHADOW_DUMP")) savePng(image, std::string(dump) + std::to_string(env.dropShadowSoftness) + ".png");
  return image;
}

// The red channel (the backdrop and the shadow are grey) at a world point of the plane z = 0.
int redAt(const PixelImage& image, const GlTestContext& gl, glm::vec2 world) {
  const glm::vec3 s = gl.camera().worldToScreen(glm::vec3(world, 0.0f), glm::vec2(gl.size()));
  return image.at(static_cast<int>(s.x), static_cast<int>(s.y)).r;
}

// Red along a row of the plane, a pixel at a time (120 pixels per unit), from x0 to x1.
std::vector<int> row(const PixelImage& image, const GlTestContext& gl, float y, float x0, float x1) {
  std::vector<int> out;
  for (float x = x0; x <= x1; x += 1.0f / 120.0f) out.push_back(redAt(image, gl, {x, y}));
  return out;
}

// Values strictly between the shadow's core and the backdrop.
int between(const std::vector<int>& values, int core) {
  int n = 0;
  for (int v : values) n += v > core + 2 && v < kBackdrop - 2 ? 1 : 0;
  return n;
}

TEST(DropShadow, AnEdgeFadesOverTheSoftnessAndAHardOneDoesNot) {
  GL_TEST_CONTEXT(gl);
  const MeshLibrary& meshes = gl->meshes;
  DrawList list;
  // The view is x -1 .. 1. A box over x -0.8 .. -0.2 and a ball of radius 0.3 at x 0.55; their
  // shadows fall at y -0.4.
  list.mesh(meshes.primitive(Primitive::Cube), at({-0.5f, 0.8f, 0.0f}, glm::vec3(0.6f)), unlit(0.2f, 0.8f, 0.2f));
  list.mesh(meshes.primitive(Primitive::Sphere), at({0.55f, 0.8f, 0.0f}, glm::vec3(0.6f)), unlit(0.2f, 0.2f, 0.8f));
  struct Case {
    float softness;
    int minBetween, maxBetween;  // pixels of the box's right edge in between core and backdrop
  };
  const Case cases[] = {
      {0.0f, 0, 2},     // a hard edge: at most the pixels the edge cuts through
      {0.24f, 15, 45},  // a fade 0.24 units (29 pixels) wide
  };
  for (const Case& c : cases) {
    const std::string what = "softness " + std::to_string(c.softness);
    const PixelImage image = render(*gl, list, shadowed(c.softness));
    // Half as dark in the middle of each shadow, the backdrop well outside it.
    const int core = kBackdrop / 2;
    EXPECT_NEAR(redAt(image, *gl, {-0.5f, -0.4f}), core, 3) << what;
    EXPECT_NEAR(redAt(image, *gl, {0.55f, -0.4f}), core, 3) << what;
    EXPECT_NEAR(redAt(image, *gl, {-0.5f, -1.4f}), kBackdrop, 2) << what;
    EXPECT_NEAR(redAt(image, *gl, {0.55f, -1.4f}), kBackdrop, 2) << what;
    EXPECT_NEAR(redAt(image, *gl, {0.085f, -0.4f}), kBackdrop, 2) << what;  // between the two

    // Outwards from each middle, the shadow only lightens.
    const std::vector<int> boxEdge = row(image, *gl, -0.4f, -0.5f, 0.0f);
    const std::vector<int> ballEdge = row(image, *gl, -0.4f, 0.55f, 0.98f);
    for (const std::vector<int>* edge : {&boxEdge, &ballEdge}) {
      for (size_t i = 1; i < edge->size(); ++i) EXPECT_GE((*edge)[i], (*edge)[i - 1] - 1) << what << " at " << i;
    }
    EXPECT_GE(between(boxEdge, core), c.minBetween) << what;
    EXPECT_LE(between(boxEdge, core), c.maxBetween) << what;
    // How wide the ball's fade is depends on its size; softness only switches it on.
    if (c.softness > 0.0f) EXPECT_GE(between(ballEdge, core), 8) << what;
    else EXPECT_LE(between(ballEdge, core), c.maxBetween) << what;
    // The box's shadow is full up to the line under its edge and fades beyond it.
    if (c.softness > 0.0f) {
      EXPECT_NEAR(redAt(image, *gl, {-0.22f, -0.4f}), core, 3) << what;
      EXPECT_NEAR(redAt(image, *gl, {-0.2f + c.softness * 0.5f, -0.4f}), (core + kBackdrop) / 2, 12) << what;
      EXPECT_NEAR(redAt(image, *gl, {-0.18f + c.softness, -0.4f}), kBackdrop, 2) << what;
    }
  }
}

TEST(DropShadow, OverlappingShadowsNeitherDarkenTwiceNorLeaveAGap) {
  GL_TEST_CONTEXT(gl);
  const MeshId cube = gl->meshes.primitive(Primitive::Cube);
  // Both orders: the box drawn first must not decide what the other one's shadow shows.
  for (bool leftFirst : {true, false}) {
    const std::string what = leftFirst ? "left box first" : "right box first";
    DrawList list;
    // Boxes over x -0.9 .. -0.3 and -0.45 .. 0.15.
    const glm::mat4 left = at({-0.6f, 0.8f, 0.0f}, glm::vec3(0.6f));
    const glm::mat4 right = at({-0.15f, 0.8f, 0.1f}, glm::vec3(0.6f));
    list.mesh(cube, leftFirst ? left : right, unlit(0.2f, 0.8f, 0.2f));
    list.mesh(cube, leftFirst ? right : left, unlit(0.2f, 0.8f, 0.2f));
    const PixelImage image = render(*gl, list, shadowed(0.3f));
    const int core = kBackdrop / 2;
    EXPECT_NEAR(redAt(image, *gl, {-0.75f, -0.4f}), core, 3) << what;  // one box alone
    EXPECT_NEAR(redAt(image, *gl, {-0.375f, -0.4f}), core, 3) << what << ": both boxes, darkened once";
    // From one box's shadow into the other's, never lighter than one: the fading rim of the box
    // drawn first does not hide the core of the other.
    for (int v : row(image, *gl, -0.4f, -0.85f, 0.1f)) EXPECT_LE(v, core + 3) << what;
  }
}

}  // namespace
}  // namespace engine
