/*
 * Composes a synthetic game frame from nothing but the time and the screen size, so equal inputs
 * ask for the same picture and runs can be compared. World items come first, placed in scene units
 * for demoCamera; the interface follows, laid out mostly as fractions of the screen size.
 * buildDemoFrame only adds to the list, so a caller that reuses one clears it before each frame.
 * Pass the same screen size to both functions, or the camera's proportions will not match the
 * interface.
 */
#include "DemoScene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cmath>
#include <cstdio>

namespace bench {
namespace {

using engine::Material;
using engine::Primitive;

// The product is move * turn * scale, so a point is scaled along the mesh's own axes first, then
// turned about z, then moved. Scaling after the turn would skew the tilted boxes.
glm::mat4 trs(glm::vec3 t, glm::vec3 s, float rotZ = 0.0f) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t);
  m = glm::rotate(m, rotZ, glm::vec3(0, 0, 1));
  return glm::scale(m, s);
}

Material color(float r, float g, float b, float a = 1.0f) { return Material{{r, g, b, a}, 0.0f, false}; }

}  // namespace

// The aspect ratio is width over height, about 0.46 for 540x1163, so the height must not be zero.
engine::Camera demoCamera(glm::vec2 screen) {
  return engine::Camera::lookAt({0.0f, 0.5f, 25.0f}, {0.0f, 0.0f, 0.0f}, {0, 1, 0}, glm::radians(40.0f),
                                screen.x / screen.y, 0.5f, 100.0f);
}

void buildDemoFrame(engine::DrawList& list, engine::MeshLibrary& meshes, float time, glm::vec2 screen) {
  const engine::MeshId cube = meshes.primitive(Primitive::Cube);
  const engine::MeshId sphere = meshes.primitive(Primitive::Sphere);
  const engine::MeshId cylinder = meshes.primitive(Primitive::Cylinder);
  const engine::MeshId saw = meshes.primitive(Primitive::SawDisc);
  // Both capsules are made at their final size and placed with scale 1, which keeps their round
  // ends from being stretched.
  const engine::MeshId limb = meshes.capsule(0.16f, 0.9f);
  const engine::MeshId torso = meshes.capsule(0.32f, 1.2f);

  // Platforms and walls: 24 boxes.
  const Material stone = color(0.45f, 0.52f, 0.66f);
  const Material wood = color(0.86f, 0.62f, 0.38f);
  for (int i = 0; i < 12; ++i) {
    // Four columns by three rows: i = 6 is column 2, row 1, at x = 1.0 and y = -3.1. The integer
    // division in i / 4 picks the row, so it must happen before the cast.
    const float x = -3.2f + static_cast<float>(i % 4) * 2.1f;
    const float y = -6.5f + static_cast<float>(i / 4) * 3.4f;
    list.mesh(cube, trs({x, y, 0.0f}, {1.6f, 0.35f, 1.2f}, 0.12f * std::sin(static_cast<float>(i))), i % 3 ? stone : wood);
  }
  for (int i = 0; i < 12; ++i) {
    // Even i goes left and odd i right, while i / 2 gives both boxes of a pair the same height,
    // from -7 up to 6.
    const float side = i % 2 ? 1.0f : -1.0f;
    list.mesh(cube, trs({side * 4.3f, -7.0f + static_cast<float>(i / 2) * 2.6f, 0.0f}, {0.4f, 2.4f, 1.2f}), stone);
  }
  // Pins and rails: 8 cylinders and spheres.
  for (int i = 0; i < 4; ++i) {
    const float x = -2.4f + static_cast<float>(i) * 1.6f;
    list.mesh(cylinder, trs({x, 6.0f, 0.3f}, {0.5f, 0.25f, 0.5f}, glm::half_pi<float>()), color(0.95f, 0.78f, 0.2f));
    list.mesh(sphere, trs({x, 6.0f, 0.55f}, glm::vec3(0.3f)), color(0.98f, 0.35f, 0.3f));
  }
  // The ragdoll: head, torso, eight limbs (11 parts).
  const glm::vec3 hip(0.6f + 0.4f * std::sin(time), 1.2f, 0.0f);
  const Material skin = color(1.0f, 0.80f, 0.62f);
  const Material shirt = color(0.26f, 0.62f, 0.95f);
  const Material pants = color(0.22f, 0.28f, 0.45f);
  list.mesh(sphere, trs(hip + glm::vec3(0, 1.55f, 0), glm::vec3(0.62f)), skin);
  list.mesh(torso, trs(hip + glm::vec3(0, 0.6f, 0), glm::vec3(1.0f)), shirt);
  const std::array<float, 4> armAngles = {0.5f, -0.5f, 0.3f, -0.3f};
  // The first two passes are arms, the last two legs, alternating left and right. Each pass adds
  // an upper and a lower part, and the lower one turns by half the swing. Adding i inside the sine
  // keeps the limbs out of step.
  for (int i = 0; i < 4; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f;
    const float swing = armAngles[static_cast<size_t>(i)] + 0.2f * std::sin(time * 2.0f + static_cast<float>(i));
    const bool arm = i < 2;
    const glm::vec3 joint = hip + glm::vec3(side * (arm ? 0.42f : 0.18f), arm ? 0.95f : -0.1f, 0.0f);
    list.mesh(limb, trs(joint + glm::vec3(side * 0.2f, -0.35f, 0), glm::vec3(1.0f), swing), arm ? shirt : pants);
    list.mesh(limb, trs(joint + glm::vec3(side * 0.35f, -1.05f, 0), glm::vec3(1.0f), swing * 0.5f), arm ? skin : pants);
  }
  list.mesh(sphere, trs(hip + glm::vec3(-0.12f, 1.6f, 0.3f), glm::vec3(0.08f)), color(0.1f, 0.1f, 0.12f));
  // Saws: 4 blades with hubs.
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 at(-2.8f + static_cast<float>(i) * 1.9f, -3.0f + static_cast<float>(i % 2) * 1.5f, 0.2f);
    // Six radians a second is roughly one turn per second; the added i starts each blade at a
    // different angle.
    list.mesh(saw, trs(at, glm::vec3(1.3f), time * 6.0f + static_cast<float>(i)), color(0.78f, 0.80f, 0.84f));
    list.mesh(cylinder, trs(at + glm::vec3(0, 0, 0.05f), {0.3f, 0.15f, 0.3f}, 0.0f) *
                            glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(1, 0, 0)),
              color(0.3f, 0.3f, 0.35f));
  }
  // Finish zone and a glowing switch, see-through.
  list.mesh(cube, trs({2.2f, -7.6f, 0.0f}, {2.6f, 1.2f, 1.4f}), Material{{0.3f, 0.95f, 0.45f, 0.45f}, 0.4f, false});
  list.mesh(cube, trs({-2.2f, -7.6f, 0.0f}, {2.0f, 1.0f, 1.4f}), Material{{1.0f, 0.3f, 0.3f, 0.45f}, 0.3f, false});
  list.mesh(sphere, trs({-3.6f, 3.2f, 0.4f}, glm::vec3(0.5f)), Material{{1.0f, 0.85f, 0.2f, 1.0f}, 0.8f, false});

  // The pin's track and the rope hanging from the pin to the hands.
  std::array<glm::vec3, 24> points;
  for (size_t i = 0; i < points.size(); ++i) {
    // Dividing by size - 1 makes t reach exactly 1 at the last point, so the line ends at its full
    // length.
    const float t = static_cast<float>(i) / static_cast<float>(points.size() - 1);
    points[i] = {-3.0f + 6.0f * t, 6.0f + 0.6f * std::sin(t * 6.2832f), 0.0f};
  }
  // The array is refilled for the rope below and dies with this function, so the list must not
  // hold on to a pointer into it.
  list.polyline(points, 0.14f, {0.35f, 0.38f, 0.48f, 1.0f});
  const glm::vec3 pin(-0.8f + 0.5f * std::sin(time * 0.5f), 6.0f, 0.3f);
  const glm::vec3 hand = hip + glm::vec3(0.0f, 2.0f, 0.1f);
  for (size_t i = 0; i < points.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(points.size() - 1);
    // The sine is zero at both ends and one in the middle, so the rope stays attached to the pin
    // and the hand while its middle sags by 0.5 and bows sideways by 0.25.
    points[i] = glm::mix(pin, hand, t) + glm::vec3(0.25f * std::sin(t * 3.1416f), -0.5f * std::sin(t * 3.1416f), 0.0f);
  }
  list.polyline(points, 0.09f, {0.72f, 0.48f, 0.26f, 1.0f});

  // Confetti.
  for (int i = 0; i < 200; ++i) {
    const float fi = static_cast<float>(i);
    engine::Particle p;
    // Scatters x by a sine of the index, without random numbers, and lets y fall 2 units a second,
    // wrapping from -6 back to 8. Particle 10 at time 1 has 101.7, which leaves 3.7 after fmod and
    // gives y = -2.3. The 100 is there because fmod keeps the sign of its first argument; for
    // particle 0 it suffices up to time 50.
    p.position = {std::sin(fi * 12.9898f) * 4.0f, std::fmod(fi * 0.37f - time * 2.0f + 100.0f, 14.0f) - 6.0f,
                  0.8f + std::sin(fi) * 0.5f};
    p.size = 0.12f + 0.06f * std::sin(fi * 3.0f);
    const float hue = std::fmod(fi * 0.618f, 1.0f);
    // The offsets 2.1 and 4.2 are about a third and two thirds of a full turn, so the channels
    // peak at different hues and stay between 0 and 1.
    p.color = {0.5f + 0.5f * std::sin(hue * 6.28f), 0.5f + 0.5f * std::sin(hue * 6.28f + 2.1f),
               0.5f + 0.5f * std::sin(hue * 6.28f + 4.2f), 1.0f};
    p.rotation = fi + time * 3.0f;
    p.shape = i % 3 ? engine::ParticleShape::Square : engine::ParticleShape::Round;
    list.particle(p);
  }

  // Interface: top bar, level label, coin counter, settings button, cut button, progress dots.
  const float w = screen.x;
  const float h = screen.y;
  list.rect({{w * 0.5f, h * 0.045f}, {w, h * 0.09f}}, {0.08f, 0.12f, 0.22f, 0.55f});
  engine::TextStyle title{static_cast<int>(h * 0.038f), true, 3, 0, engine::TextAlign::Center};
  engine::TextPlacement titleAt{{w * 0.5f, h * 0.045f}};
  titleAt.outlineColor = {0.1f, 0.15f, 0.3f, 1.0f};
  list.text("Level 12", title, titleAt);
  list.rect({{w * 0.9f, h * 0.045f}, {h * 0.05f, h * 0.05f}, 0.3f, h * 0.012f}, {1.0f, 1.0f, 1.0f, 0.9f});
  list.rect({{w * 0.1f, h * 0.045f}, {h * 0.035f, h * 0.035f}, 0.0f, h * 0.0175f}, {1.0f, 0.8f, 0.2f, 1.0f});
  engine::TextStyle small{static_cast<int>(h * 0.022f), false, 0, 0, engine::TextAlign::Left};
  char coins[16];
  // The number runs from 120 to 129 and changes once a second, so this text differs between some
  // frames: time 12.7 shows 122.
  std::snprintf(coins, sizeof(coins), "%d", 120 + static_cast<int>(time) % 10);
  list.text(coins, small, {{w * 0.16f, h * 0.045f}, {0.0f, 0.5f}, 1.0f, 0.0f, {1, 1, 1, 1}});
  const float punch = 1.0f + 0.06f * std::sin(time * 8.0f);
  const glm::vec2 buttonSize(w * 0.62f * punch, h * 0.085f * punch);
  list.rect({{w * 0.5f, h * 0.88f + 8.0f}, buttonSize, 0.0f, buttonSize.y * 0.5f, 8.0f}, {0.1f, 0.0f, 0.0f, 0.3f});
  list.rect({{w * 0.5f, h * 0.88f}, buttonSize, 0.0f, buttonSize.y * 0.5f}, {0.98f, 0.36f, 0.32f, 1.0f});
  engine::TextStyle button{static_cast<int>(h * 0.04f), true, 2, 0, engine::TextAlign::Center};
  engine::TextPlacement buttonAt{{w * 0.5f, h * 0.88f}};
  // The pulse goes into the scale, not the font size, so the text style stays the same from frame
  // to frame while the label follows the button.
  buttonAt.scale = punch;
  buttonAt.outlineColor = {0.55f, 0.1f, 0.1f, 1.0f};
  list.text("CUT!", button, buttonAt);
  for (int i = 0; i < 10; ++i) {
    const float x = w * (0.29f + 0.047f * static_cast<float>(i));
    // A turn of 0.785, about an eighth of a circle, stands the squares on their corners; the first
    // four are gold, the rest half transparent.
    list.rect({{x, h * 0.115f}, {h * 0.012f, h * 0.012f}, 0.785f},
              i < 4 ? glm::vec4(1.0f, 0.85f, 0.3f, 1.0f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.5f));
  }
  list.text("Drag the pin, then cut the rope", engine::TextStyle{static_cast<int>(h * 0.02f), false, 0,
                                                                 static_cast<int>(w * 0.7f), engine::TextAlign::Center},
            {{w * 0.5f, h * 0.79f}, {0.5f, 0.5f}, 1.0f, 0.0f, {0.15f, 0.2f, 0.3f, 0.9f}});
}

}  // namespace bench
