/*
 * Finds which home screen buttons lie over important objects of the current map at a given screen
 * size. Colliders are projected to the screen and merged into one axis-aligned box per object,
 * then each active button's rectangle is tested against those boxes. The runtime's screen size is
 * changed for the duration of the measurement and put back before the result is returned.
 */
#include "HomeLayout.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "app/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/input/PointerView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/levels/Map.h"
#include "game/mechanics/Traps.h"
#include "game/mechanics/Zones.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"

namespace levelcheck {
namespace {

// Starts inverted, with lo at the largest float and hi at the lowest, so the first added point
// becomes both corners and a box that received none reads as empty.
struct ScreenBox {
  glm::vec2 lo{std::numeric_limits<float>::max()};
  glm::vec2 hi{std::numeric_limits<float>::lowest()};
  bool empty() const { return lo.x > hi.x || lo.y > hi.y; }
  void add(glm::vec2 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bool overlaps(const ScreenBox& o) const {
    // Strict comparisons mean boxes that only share an edge do not overlap: 0..10 and 10..20 on x
    // give false.
    return !empty() && !o.empty() && lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
  }
};

// The eight corners of a collider's box (a sphere's bounding box) in world space, on the screen.
void addCollider(const engine::PointerView& view, const engine::Collider& c, const glm::vec3& shift, ScreenBox& box) {
  glm::vec3 half(0.0f);
  if (const auto* b = dynamic_cast<const engine::BoxCollider*>(&c)) half = b->size * 0.5f;
  else if (const auto* s = dynamic_cast<const engine::SphereCollider*>(&c)) half = glm::vec3(s->radius);
  else return;
  const glm::mat4& m = c.transform().localToWorldMatrix();
  // The low three bits of i pick the signs of x, y and z: i = 5 gives +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local = c.center + half * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    glm::vec2 screen;
    // The shift is added after the matrix, so it is in world units and is not rotated or scaled
    // with the object. Corners that worldToScreen rejects add nothing to the box.
    if (view.worldToScreen(glm::vec3(m * glm::vec4(local, 1.0f)) + shift, screen)) box.add(screen);
  }
}

}  // namespace

std::vector<Covered> coveredOnHome(app::Runtime& runtime, int width, int height) {
  std::vector<Covered> out;
  Game* game = PGBehaviour::game();
  Map* map = game ? game->map() : nullptr;
  const engine::PointerView* view = runtime.world().service<engine::PointerView>();
  // This exit comes before the screen is touched, so it has nothing to restore.
  if (!map || !view || !game->menuHome) return out;
  engine::Screen& screen = runtime.screen();
  // A copy, since screen refers to the runtime's own object; a return added between here and the
  // restore at the end would leave the requested size in place.
  const engine::Screen kept = screen;
  screen.width = width;
  screen.height = height;

  // What must stay in sight, each with its screen footprint.
  std::vector<std::pair<std::string, ScreenBox>> goals;
  // All colliders at all shifts grow the same box, so a moving object is represented by the
  // rectangle around its whole sweep. Objects with no projected corner are left out.
  auto add = [&](engine::GameObject& o, const std::vector<glm::vec3>& shifts) {
    ScreenBox box;
    std::vector<engine::Collider*> colliders;
    o.getComponents(colliders);
    for (engine::Collider* c : colliders) {
      for (const glm::vec3& s : shifts) addCollider(*view, *c, s, box);
    }
    if (!box.empty()) goals.emplace_back(o.name(), box);
  };
  engine::GameObject& root = map->gameObject();
  for (FinishZone* z : root.getComponentsInChildren<FinishZone>()) add(z->gameObject(), {glm::vec3(0.0f)});
  for (LoseZone* z : root.getComponentsInChildren<LoseZone>()) add(z->gameObject(), {glm::vec3(0.0f)});
  for (TrapTracksEnd* t : root.getComponentsInChildren<TrapTracksEnd>()) add(t->gameObject(), {glm::vec3(0.0f)});
  for (Trap* t : root.getComponentsInChildren<Trap>()) {
    std::vector<glm::vec3> shifts{glm::vec3(0.0f)};
    // A travelling saw sweeps its whole path (points in its parent's space, its own first).
    if (auto* saw = t->gameObject().getComponent<SawAnimation>()) {
      const engine::GameObject* parent = t->gameObject().parent();
      const glm::vec3 here = t->transform().position();
      for (const glm::vec3& p : saw->pathPos) {
        const glm::vec3 w = parent ? parent->transform().transformPoint(p) : p;
        // Steps run in a straight line from the current position to the point: one 4 units away
        // yields shifts of 0.5, 1.0 and so on up to 4.0. k starts at 1 because the zero shift is
        // already in the list.
        for (int k = 1; k <= 8; ++k) shifts.push_back((w - here) * (static_cast<float>(k) / 8.0f));
      }
    }
    add(t->gameObject(), shifts);
  }

  for (engine::Button* b : game->menuHome->gameObject().getComponentsInChildren<engine::Button>()) {
    const auto* rect = b->gameObject().getComponent<engine::RectTransform>();
    if (!rect || !b->gameObject().activeInHierarchy()) continue;
    const engine::UiRect r = rect->screenRect();
    ScreenBox box;
    box.add(r.min);
    box.add(r.max());
    for (const auto& [name, goal] : goals) {
      // Gives one entry per overlapping pair, so a button over two goals is reported twice.
      if (box.overlaps(goal)) out.push_back({b->gameObject().name(), name});
    }
  }
  screen = kept;
  return out;
}

}  // namespace levelcheck
