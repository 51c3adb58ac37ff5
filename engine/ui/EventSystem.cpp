#include "engine/ui/EventSystem.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

// More handlers of one kind on one object than this are not expected; the rest are skipped.
constexpr size_t kMaxHandlersPerObject = 16;

template <class Handler>
bool hasHandler(const GameObject& object) {
  for (const auto& c : object.components()) {
    if (!c->destroyQueued() && c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
  }
  return false;
}

/// The first object from `from` up through its parents with an enabled handler of the kind.
template <class Handler>
GameObject* findHandler(GameObject* from) {
  for (GameObject* o = from; o; o = o->parent()) {
    if (hasHandler<Handler>(*o)) return o;
  }
  return nullptr;
}

/// Calls every enabled handler of the kind on `object`. The list is taken first: a handler may
/// disable, add or destroy components, and those it switched off are not called afterwards.
template <class Handler>
void execute(GameObject* object, const PointerEventData& data, void (Handler::*method)(const PointerEventData&)) {
  if (!object) return;
  std::array<Ref<Component>, kMaxHandlersPerObject> found;
  size_t n = 0;
  for (const auto& c : object->components()) {
    if (n < found.size() && dynamic_cast<Handler*>(c.get())) found[n++] = Ref<Component>(c.get());
  }
  for (size_t i = 0; i < n; ++i) {
    Component* c = found[i].get();
    if (!c || c->destroyQueued() || !c->isActiveAndEnabled()) continue;
    (dynamic_cast<Handler*>(c)->*method)(data);
  }
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) { pointers_.resize(InputSystem::kMaxFingers); }

Graphic* EventSystem::raycast(glm::vec2 screenPoint) {
  ++raycasts_;
  return raycastUi(world_, walker_, screenPoint);
}

GameObject* EventSystem::underFinger(PointerState& s, glm::vec2 position, bool changed) {
  if (changed || !s.cast || s.castAt != position || s.castVersion != world_.hierarchyVersion()) {
    s.cast = true;
    s.castAt = position;
    s.castVersion = world_.hierarchyVersion();
    return hitObject(position);
  }
  return s.data.pointerCurrentRaycast.get();
}

GameObject* EventSystem::hitObject(glm::vec2 screenPoint) {
  Graphic* g = raycast(screenPoint);
  return g ? &g->gameObject() : nullptr;
}

bool EventSystem::isPressOverUI(int fingerId) const {
  const PointerEventData* p = pointer(fingerId);
  return p && pointers_[static_cast<size_t>(fingerId)].pressed && pointers_[static_cast<size_t>(fingerId)].pressOverUI;
}

const PointerEventData* EventSystem::pointer(int fingerId) const {
  if (fingerId < 0 || static_cast<size_t>(fingerId) >= pointers_.size()) return nullptr;
  return &pointers_[static_cast<size_t>(fingerId)].data;
}

void EventSystem::beginFrame(World& world) {
  const InputSystem* input = world.system<InputSystem>();
  if (!input) return;
  for (const Finger& f : input->fingers()) {
    if (f.id < 0 || static_cast<size_t>(f.id) >= pointers_.size()) continue;
    PointerState& s = pointers_[static_cast<size_t>(f.id)];
    s.data.pointerId = f.id;
    s.data.position = f.position;
    const bool tracked = f.id == 0 || f.held || f.wentDown || f.wentUp;
    if (!tracked) s.cast = false;
    s.data.pointerCurrentRaycast = Ref<GameObject>(tracked ? underFinger(s, f.position, f.wentDown || f.wentUp) : nullptr);
    if (f.wentDown) {
      updateHover(s, s.data.pointerCurrentRaycast.get());
      press(s, s.data.pointerCurrentRaycast.get());
      // Handlers of the press may have moved or hidden what is under the finger.
      if (f.wentUp) s.data.pointerCurrentRaycast = Ref<GameObject>(underFinger(s, f.position, true));
    }
    if (f.wentUp) {
      release(s, s.data.pointerCurrentRaycast.get());
      // A lifted touch leaves; the mouse (finger 0) goes on hovering where it is.
      updateHover(s, f.id == 0 ? underFinger(s, f.position, true) : nullptr);
    } else if (!f.wentDown) {
      updateHover(s, s.data.pointerCurrentRaycast.get());
    }
  }
}

void EventSystem::updateHover(PointerState& s, GameObject* hit) {
  GameObject* target = findHandler<IPointerEnterHandler>(hit);
  GameObject* previous = s.data.pointerEnter.get();
  if (target == previous) return;
  s.data.pointerEnter = Ref<GameObject>(target);
  const Ref<GameObject> entered(target);
  if (previous) execute<IPointerExitHandler>(previous, s.data, &IPointerExitHandler::OnPointerExit);
  if (entered) execute<IPointerEnterHandler>(entered.get(), s.data, &IPointerEnterHandler::OnPointerEnter);
}

void EventSystem::press(PointerState& s, GameObject* hit) {
  s.pressed = true;
  s.pressOverUI = hit != nullptr;
  s.data.pressPosition = s.data.position;
  GameObject* downTarget = findHandler<IPointerDownHandler>(hit);
  GameObject* clickTarget = findHandler<IPointerClickHandler>(hit);
  // Both are chosen before any handler runs, from what was under the finger when it went down.
  s.data.pointerPress = Ref<GameObject>(downTarget ? downTarget : clickTarget);
  s.data.pointerClick = Ref<GameObject>(clickTarget);
  execute<IPointerDownHandler>(downTarget, s.data, &IPointerDownHandler::OnPointerDown);
}

void EventSystem::release(PointerState& s, GameObject* hit) {
  if (!s.pressed) return;
  s.pressed = false;
  const Ref<GameObject> over(hit);
  execute<IPointerUpHandler>(s.data.pointerPress.get(), s.data, &IPointerUpHandler::OnPointerUp);
  // The up handlers may have changed the hierarchy; the click goes only where the finger is now.
  GameObject* clickTarget = s.data.pointerClick.get();
  if (clickTarget && clickTarget == findHandler<IPointerClickHandler>(over.get())) {
    execute<IPointerClickHandler>(clickTarget, s.data, &IPointerClickHandler::OnPointerClick);
  }
  s.data.pointerPress.reset();
  s.data.pointerClick.reset();
}

}  // namespace engine
