/*
 * Each update first drops a selection whose finger is no longer held, then, if none is left,
 * selects with the first finger that went down this frame and passes the hit test.
 */
#include "engine/input/FingerSelectable.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PointerView.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine {

void FingerSelectable::select(int finger) {
  if (!isActiveAndEnabled()) return;
  finger_ = finger;
  onSelected_.invoke();
}

bool FingerSelectable::hits(glm::vec2 screen) const {
  const PointerView* view = world().service<PointerView>();
  if (!view || view->overInterface(screen)) return false;
  glm::vec3 origin, direction;
  if (view->screenRay(screen, origin, direction)) {
    RaycastHit hit;
    if (Physics::raycast(world(), origin, direction, 1000.0f, hit) && hit.collider) {
      GameObject& o = hit.collider->gameObject();
      if (&o == &gameObject() || o.isChildOf(gameObject())) return true;
    }
  }
  if (selectRadius > 0.0f) {
    glm::vec2 at;
    if (view->worldToScreen(transform().position(), at)) {
      const Screen* s = world().service<Screen>();
      // On a screen 1344 pixels high a selectRadius of 100 shrinks to 50 pixels; without a Screen
      // service it is used unscaled.
      const float scale = s ? static_cast<float>(s->height) / 2688.0f : 1.0f;
      if (glm::length(at - screen) <= selectRadius * scale) return true;
    }
  }
  return false;
}

void FingerSelectable::update() {
  const InputSystem* input = world().system<InputSystem>();
  if (!input) return;
  if (finger_ >= 0) {
    const Finger* f = input->finger(finger_);
    // A selection made through select() ends here too unless its finger is really held.
    if (!f || !f->held) finger_ = -1;
  }
  // While one finger holds the object, another going down cannot take it over.
  if (finger_ >= 0) return;
  for (const Finger& f : input->fingers()) {
    if (f.wentDown && hits(f.position)) {
      select(f.id);
      return;
    }
  }
}

}  // namespace engine
