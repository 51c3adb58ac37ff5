#include "game/levels/LevelFraming.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/input/Path.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/levels/Map.h"
#include "game/mechanics/Player.h"
#include "game/mechanics/Switches.h"
#include "game/mechanics/Traps.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"
#include "game/ui/Tutorial.h"

namespace {

// A wall counts as a side of the stage when it spans this share of the rest of the level's height.
constexpr float kSideWallShare = 0.9f;
// The finger tutorial's points are written for the reference framing: a world unit is this many
// canvas units, and the world's origin lies at the canvas's centre.
constexpr float kAuthoredCanvasUnitsPerWorldUnit = 100.0f;

PlaneBox boxOf(const std::vector<glm::vec3>& points, size_t from = 0) {
  PlaneBox b;
  for (size_t i = from; i < points.size(); ++i) b.add(glm::vec2(points[i]));
  return b;
}

PlaneBox shifted(PlaneBox b, glm::vec2 by) {
  if (b.empty()) return b;
  b.min += by;
  b.max += by;
  return b;
}

bool isPlainWall(const engine::GameObject& o) {
  // Walls and ledges carry a collider and a renderer and nothing of the game.
  for (const auto& c : o.components()) {
    if (dynamic_cast<const PGBehaviour*>(c.get())) return false;
  }
  return true;
}

}  // namespace

LevelFraming* LevelFraming::of() {
  Cam* rig = cam();
  return rig ? rig->gameObject().getComponent<LevelFraming>() : nullptr;
}

LevelContent LevelFraming::ContentOf(Map& map) {
  LevelContent content;
  engine::World& world = map.world();
  engine::GraphicsSystem& graphics = engine::GraphicsSystem::require(world);
  std::vector<glm::vec3> vertices;

  // Every drawn object of the map, each as one box; tall plain walls at the sides are kept apart.
  std::vector<PlaneBox> walls;
  for (engine::MeshRenderer* r : map.gameObject().getComponentsInChildren<engine::MeshRenderer>()) {
    vertices.clear();
    graphics.appendWorldVertices(*r, vertices);
    PlaneBox box = boxOf(vertices);
    if (box.empty()) continue;
    if (isPlainWall(r->gameObject())) walls.push_back(box);
    else content.core.add(box);
    // A travelling saw covers its whole path (points in its parent's space, its start first).
    if (auto* saw = r->gameObject().getComponent<SawAnimation>()) {
      const engine::GameObject* parent = saw->gameObject().parent();
      const glm::vec2 here(saw->transform().position());
      for (const glm::vec3& p : saw->pathPos) {
        const glm::vec3 w = parent ? parent->transform().transformPoint(p) : p;
        content.core.add(shifted(box, glm::vec2(w) - here));
      }
    }
  }
  // The track, and the points its switches will add to it.
  if (engine::Path* track = map.trackPath.get()) {
    std::vector<glm::vec3> points;
    track->worldPoints(points);
    content.core.add(boxOf(points));
    for (TrackLockSwitchItem* lock : map.gameObject().getComponentsInChildren<TrackLockSwitchItem>()) {
      for (const glm::vec3& p : lock->newPoints) content.core.add(glm::vec2(track->transform().transformPoint(p)));
    }
  }
  if (Player* player = PGBehaviour::player()) {
    for (engine::MeshRenderer* r : player->gameObject().getComponentsInChildren<engine::MeshRenderer>()) {
      vertices.clear();
      graphics.appendWorldVertices(*r, vertices);
      content.body.add(boxOf(vertices));
    }
    content.core.add(content.body);
  }

  // Walls that run (nearly) the whole height at the edges bound the stage; the others are content.
  const PlaneBox rest = content.core;
  const float restHeight = rest.empty() ? 0.0f : rest.max.y - rest.min.y;
  for (const PlaneBox& box : walls) {
    const bool tall = restHeight > 0.0f && box.max.y - box.min.y >= kSideWallShare * restHeight;
    if (tall && box.min.x < rest.min.x && box.max.x < rest.max.x) {
      content.leftWall = std::max(content.leftWall, box.max.x);
    } else if (tall && box.max.x > rest.max.x && box.min.x > rest.min.x) {
      content.rightWall = std::min(content.rightWall, box.min.x);
    } else {
      content.core.add(box);
    }
  }
  return content;
}

engine::PlaneFit LevelFraming::FitFor(const LevelContent& content, float aspect) const {
  engine::PlaneFitRequest request;
  if (content.core.empty()) {
    request.min = glm::vec2(-1.0f);
    request.max = glm::vec2(1.0f);
  } else {
    request.min = content.core.min - glm::vec2(margin);
    request.max = content.core.max + glm::vec2(margin);
  }
  // A side wall is the stage's edge: the margin stops there, and the stage reaches it.
  if (content.leftWall > -1e29f) request.min.x = content.leftWall;
  if (content.rightWall < 1e29f) request.max.x = content.rightWall;
  request.topInset = topInset;
  request.bottomInset = bottomInset;
  request.aspect = aspect;
  return engine::fitPlane(request);
}

void LevelFraming::Frame(Map& map) {
  Cam* rig = cam();
  engine::SceneCamera* camera = rig ? rig->pgCamera.get() : nullptr;
  if (!camera) return;
  const engine::Screen* screen = world().service<engine::Screen>();
  const float aspect = screen && screen->height > 0 ? static_cast<float>(screen->width) / static_cast<float>(screen->height)
                                                    : 1248.0f / 2688.0f;
  _fit = FitFor(ContentOf(map), aspect);
  // The camera stays at its distance from the plane and looks straight at it; its parent (the rig)
  // is where shakes play, so the camera itself is placed.
  // A camera kick still playing would write its old framing back.
  if (auto* tweens = world().system<engine::TweenSystem>()) tweens->kill(*camera);
  engine::Transform& t = camera->transform();
  glm::vec3 p = t.position();
  const float distance = camera->focusDistance > 0.0f ? camera->focusDistance : std::max(std::abs(p.z), 0.01f);
  t.setPosition(glm::vec3(_fit.center, p.z));
  camera->focusDistance = distance;
  camera->fitHeight = _fit.visibleHeight;
  camera->fitWidth = _fit.visibleWidth;
  MoveTutorial(map);
}

void LevelFraming::MoveTutorial(Map& map) {
  auto* tutorial = map.gameObject().getComponent<MapTutorial>();
  Game* g = game();
  TutoFingerPin* finger = g && g->menuGame ? g->menuGame->tutoFingerPin.get() : nullptr;
  auto* rect = finger ? finger->gameObject().getComponent<engine::RectTransform>() : nullptr;
  Cam* rig = cam();
  engine::SceneCamera* camera = rig ? rig->pgCamera.get() : nullptr;
  if (!tutorial || !rect || !camera) return;
  const engine::Screen* screen = world().service<engine::Screen>();
  const glm::vec2 size = screen ? glm::vec2(static_cast<float>(screen->width), static_cast<float>(screen->height))
                                : glm::vec2(1248.0f, 2688.0f);
  const glm::vec2 kept = rect->anchoredPosition();
  auto remap = [&](glm::vec2 authored) {
    rect->setAnchoredPosition(authored);
    const engine::RectLayout layout = rect->layout();
    const glm::vec2 pixel = layout.toScreen.point(glm::vec2(0.0f));
    const float scale = layout.canvasScale > 0.0f ? layout.canvasScale : 1.0f;
    // Screen pixels to canvas units about the centre (y up), then to the world point meant.
    const glm::vec2 canvas((pixel.x - size.x * 0.5f) / scale, (size.y * 0.5f - pixel.y) / scale);
    const glm::vec3 meant(canvas / kAuthoredCanvasUnitsPerWorldUnit, 0.0f);
    const glm::vec3 now = camera->worldToScreenPoint(meant, size);
    rect->setScreenPosition(glm::vec2(now));
    return rect->anchoredPosition();
  };
  tutorial->startPos = remap(tutorial->startPos);
  tutorial->endPos = remap(tutorial->endPos);
  rect->setAnchoredPosition(kept);
}
