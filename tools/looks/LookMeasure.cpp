/*
 * Measures one frame of a running level in screen pixels. The player's mesh vertices and the
 * corners of the level's content are projected through the main camera into two boxes, which are
 * tested against the screen's edges; the boxes of the menus' graphics are then tested against the
 * content box. Each failed test clears a flag in the result and adds a few words to its note.
 * Nothing here advances the game, so the caller runs the frames it needs first.
 */
#include "LookMeasure.h"

#include <algorithm>
#include <vector>

#include <glm/vec2.hpp>

#include "app/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/levels/LevelFraming.h"
#include "game/levels/Map.h"
#include "game/mechanics/Player.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"

namespace looks {
namespace {

// Starts inside out, with lo above hi, so the first point added sets both corners and a box
// without points reads as empty. An empty box is neither inside the screen nor overlapping
// anything.
struct ScreenBox {
  glm::vec2 lo{1e30f};
  glm::vec2 hi{-1e30f};
  void add(glm::vec2 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bool empty() const { return lo.x > hi.x; }
  bool inside(glm::vec2 size, float slack) const {
    return !empty() && lo.x >= -slack && lo.y >= -slack && hi.x <= size.x + slack && hi.y <= size.y + slack;
  }
  bool overlaps(const ScreenBox& o) const {
    // The comparisons are strict, so boxes that merely share an edge do not overlap.
    return !empty() && !o.empty() && lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
  }
};

bool drawn(const engine::MeshRenderer& r) {
  // A renderer may depend on a second component through visibleWith; it then counts only while
  // both are active.
  return r.isActiveAndEnabled() && (!r.visibleWith || r.visibleWith->isActiveAndEnabled());
}

// Buttons and texts of the screens, each with the name it is known by. Full-screen layers (the
// end screens' dimming) and the tutorial finger, which points into the level on purpose, are left out.
void collectInterface(engine::GameObject& screen, glm::vec2 size, std::vector<std::pair<std::string, ScreenBox>>& out) {
  for (engine::Graphic* g : screen.getComponentsInChildren<engine::Graphic>(true)) {
    const engine::GameObject& o = g->gameObject();
    if (o.name() == "TutoFinger" || o.name() == "Tip") continue;
    const auto* rect = o.getComponent<engine::RectTransform>();
    if (!rect) continue;
    const engine::UiRect r = rect->screenRect();
    // Both sides must reach 90% for a graphic to be skipped: on a 540 x 1163 screen a bar 540 wide
    // and 200 high stays in, while a 540 x 1100 layer is left out.
    if (r.size.x >= 0.9f * size.x && r.size.y >= 0.9f * size.y) continue;
    ScreenBox box;
    box.add(r.min);
    box.add(r.max());
    const engine::GameObject* parent = o.parent();
    out.emplace_back((parent ? parent->name() + "/" : std::string()) + o.name(), box);
  }
}

}  // namespace

Measure measure(app::Runtime& runtime) {
  Measure m;
  Game* game = PGBehaviour::game();
  Map* map = game ? game->map() : nullptr;
  Player* player = PGBehaviour::player();
  engine::SceneCamera* camera = engine::SceneCamera::main(runtime.world());
  if (!map || !player || !camera) {
    m.note = "no map, player or camera";
    return m;
  }
  const glm::vec2 size(static_cast<float>(runtime.screen().width), static_cast<float>(runtime.screen().height));
  const engine::Camera view = camera->view(size);
  engine::GraphicsSystem& graphics = runtime.graphics();

  std::vector<glm::vec3> vertices;
  for (engine::MeshRenderer* r : player->gameObject().getComponentsInChildren<engine::MeshRenderer>()) {
    if (drawn(*r)) graphics.appendWorldVertices(*r, vertices);
  }
  ScreenBox body;
  // Projecting every vertex makes the box fit the body in its present pose.
  for (const glm::vec3& v : vertices) body.add(glm::vec2(view.worldToScreen(v, size)));
  if (!body.empty()) {
    m.bodyPixels = body.hi.y - body.lo.y;
    // A body 116.3 pixels high on a screen of 1163 gives a share of 0.1.
    m.bodyShare = m.bodyPixels / size.y;
  }
  // Half a pixel of slack absorbs rounding at the edges. A body with no drawn vertices counts as
  // off screen.
  m.bodyOnScreen = body.inside(size, 0.5f);

  const LevelContent content = LevelFraming::ContentOf(*map);
  ScreenBox stage;
  PlaneBox core = content.core;
  // A wall value beyond 1e29 in size means there is no wall on that side. Otherwise the content is
  // cut off at the wall: a core from -5 to 5 with a left wall at -3 is measured from -3.
  if (content.leftWall > -1e29f) core.min.x = std::max(core.min.x, content.leftWall);
  if (content.rightWall < 1e29f) core.max.x = std::min(core.max.x, content.rightWall);
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of i picks the x side and bit 1 the y side, so 0 to 3 visit all four corners, on the
    // plane z = 0.
    const glm::vec3 corner(i & 1 ? core.max.x : core.min.x, i & 2 ? core.max.y : core.min.y, 0.0f);
    stage.add(glm::vec2(view.worldToScreen(corner, size)));
  }
  m.contentOnScreen = stage.inside(size, 0.5f);
  if (!m.contentOnScreen) m.note += "content off screen; ";
  if (!m.bodyOnScreen) m.note += "body off screen; ";

  std::vector<std::pair<std::string, ScreenBox>> ui;
  for (engine::GameObject* screen : {game->menuHome ? &game->menuHome->gameObject() : nullptr,
                                     game->menuGame ? &game->menuGame->gameObject() : nullptr,
                                     game->menuWin ? &game->menuWin->gameObject() : nullptr,
                                     game->menuLose ? &game->menuLose->gameObject() : nullptr}) {
    if (screen) collectInterface(*screen, size, ui);
  }
  // The level label is looked up by itself and skips the filters of collectInterface().
  if (game->tLevel) {
    if (const auto* rect = game->tLevel->gameObject().getComponent<engine::RectTransform>()) {
      ScreenBox box;
      box.add(rect->screenRect().min);
      box.add(rect->screenRect().max());
      ui.emplace_back("LevelLabel", box);
    }
  }
  m.clearOfButtons = true;
  for (const auto& [name, box] : ui) {
    // The loop goes on after a hit, so the note names every element that covers the level.
    if (box.overlaps(stage)) {
      m.clearOfButtons = false;
      m.note += name + " over the level; ";
    }
  }
  return m;
}

}  // namespace looks
