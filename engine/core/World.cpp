/*
 * Owns the game objects of one world and takes them through waking, stepping and destruction, one
 * runFrame at a time. objects_ holds ownership, while the roots, child lists and behaviour lists
 * are plain pointers that must be unlinked before an object is deleted. A component is woken, then
 * enabled, and a behaviour starts in a later frame before its first step. destroy() only queues;
 * flushDestroyQueue does the work late in the frame, and destroyImmediate does it at once. Hooks
 * may change the tree while a loop is calling them, so loops pair pointers with handles and check
 * those first.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Serials start at 1 and differ between worlds. Relaxed order is enough, because only the
// uniqueness of the number matters.
uint64_t nextWorldSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

World::World() : serial_(nextWorldSerial()), routines_(*this), random_(std::random_device{}()) {
  behaviours_.reserve(1024);
  for (auto& list : stepLists_) list.reserve(1024);
  pendingStart_.reserve(256);
  destroyQueue_.reserve(64);
}

World::~World() {
  if (!shutDown_) {
    // A copy, because destroyNow takes each root out of roots_.
    std::vector<GameObject*> roots = roots_;
    for (GameObject* r : roots) {
      if (Object::isAlive(r->handle())) destroyNow(*r);
    }
  }
  // Detached objects that were never attached are still owned by the table.
  while (!objects_.empty()) {
    // Climbs to the top of the tree, so that destroyNow gets the whole of it and no child outlives
    // its parent.
    GameObject* o = objects_.back().get();
    while (o->parent_) o = o->parent_;
    destroyNow(*o);
  }
}

GameObject& World::createObject(std::string name, GameObject* parent) {
  ++hierarchyVersion_;
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& ref = *obj;
  // Remembers the object's place in objects_, which lets destroyNow remove it without a search.
  ref.ownerIndex_ = objects_.size();
  objects_.push_back(std::move(obj));
  if (parent) {
    // A child made under a detached parent is detached too, and so stays inactive until attach
    // takes in the whole tree.
    ref.attached_ = parent->attached_;
    ref.parent_ = parent;
    parent->children_.push_back(&ref);
    ref.transform_.markDirty();
  } else {
    ref.attached_ = true;
    roots_.push_back(&ref);
  }
  ref.activeInHierarchy_ = ref.attached_ && ref.activeSelf_ && ref.parentActive();
  return ref;
}

// Enters the object in objects_ only: walks that begin at roots_ do not meet it until attach links
// its tree.
GameObject& World::createDetached(std::string name) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& ref = *obj;
  ref.ownerIndex_ = objects_.size();
  objects_.push_back(std::move(obj));
  return ref;
}

namespace {
// Lists parents before their children. destroyNow depends on this order when it deletes from the
// back.
void collectSubtree(GameObject& o, std::vector<GameObject*>& all) {
  all.push_back(&o);
  for (GameObject* c : o.children()) collectSubtree(*c, all);
}
}  // namespace

// Takes only the top of a detached tree; an object below it has a parent and is refused. Flags and
// links of the whole subtree are settled before activateAll runs hooks, so awake and onEnable see
// the finished tree.
void World::attach(GameObject& object, GameObject* parent) {
  if (object.attached_ || object.parent_) {
    Log::error("attach: '" + object.name_ + "' is already part of a tree");
    return;
  }
  ++hierarchyVersion_;
  ScratchStack<GameObject*>::Lease subtree(objectLists_);
  collectSubtree(object, *subtree);
  for (GameObject* o : *subtree) o->attached_ = true;
  object.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&object);
  } else {
    roots_.push_back(&object);
  }
  object.transform_.markDirty();
  ScratchStack<GameObject*>::Lease changed(objectLists_);
  object.refreshActive(*changed);
  activateAll(*changed);
}

// Handles are matched to objects by index, so the caller's list must not change while the hooks
// run; nested calls lease lists of their own.
void World::activateAll(const std::vector<GameObject*>& objects) {
  // A hook may destroy objects of the list (immediately): hold handles, not pointers.
  ScratchStack<ObjectHandle>::Lease handles(handleLists_);
  for (GameObject* o : objects) handles->push_back(o->handle());
  for (size_t i = 0; i < objects.size(); ++i) {
    if (Object::isAlive((*handles)[i])) activateObject(*objects[i]);
  }
}

// Keeps systems sorted by order(), with equals in the order they were added: a new 10 goes behind
// an existing 10, a new 5 in front of it. order() is read only on insertion, so a later change of
// its value does not move the system.
void World::insertSystem(std::unique_ptr<System> s) {
  systemCache_.clear();
  auto it = std::upper_bound(systems_.begin(), systems_.end(), s->order(),
                             [](int order, const std::unique_ptr<System>& x) { return order < x->order(); });
  systems_.insert(it, std::move(s));
}

// Runs awake once per component. The flag is set and the behaviour listed before the hook, so a
// nested wake does nothing and forgetBehaviour finds valid indices if awake destroys the
// behaviour.
void World::wake(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  if (Behaviour* b = c.asBehaviour()) {
    b->createdFrame_ = time_.frameCount;
    b->inBehaviourList_ = true;
    b->listIndex_ = behaviours_.size();
    behaviours_.push_back(b);
    stepListsDirty_ = true;
    b->pendingStart_ = true;
    b->pendingIndex_ = pendingStart_.size();
    pendingStart_.push_back(b);
  }
  c.awake();
}

// enableNotified_ keeps onEnable and onDisable in pairs: neither is called twice in a row. It
// changes before the hook runs, so a nested call returns at once.
void World::notifyEnable(Component& c) {
  if (c.enableNotified_ || !c.enabled_ || !c.awoken_ || !c.owner_->activeInHierarchy_) return;
  c.enableNotified_ = true;
  c.onEnable();
}

void World::notifyDisable(Component& c) {
  if (!c.enableNotified_) return;
  c.enableNotified_ = false;
  c.onDisable();
}

// On an inactive object the component stays unwoken; activateObject wakes it when the object
// becomes active.
void World::componentAttached(Component& c) {
  if (!c.owner_->activeInHierarchy_) return;
  const ObjectHandle h = c.handle();
  wake(c);
  if (Object::isAlive(h)) notifyEnable(c);  // awake may have destroyed it (or its object) at once
}

// Each component is woken and enabled before the next one wakes. On a repeated activation wake
// returns early and only onEnable runs.
void World::activateObject(GameObject& object) {
  // Hooks may add components, deactivate or destroy: re-check the object on every step.
  const ObjectHandle h = object.handle();
  for (size_t i = 0; Object::isAlive(h) && i < object.components_.size(); ++i) {
    if (!object.activeInHierarchy_) return;
    Component& c = *object.components_[i];
    if (c.destroyQueued_) continue;
    wake(c);
    if (Object::isAlive(h)) notifyEnable(c);
  }
}

// Routines are stopped after onDisable, so one started by that hook is stopped as well.
void World::quiet(Component& c) {
  notifyDisable(c);
  if (Behaviour* b = c.asBehaviour()) routines_.stopAll(*b);
}

void World::deactivateObjects(const std::vector<GameObject*>& objects) {
  ScratchStack<ObjectHandle>::Lease handles(handleLists_);
  for (GameObject* o : objects) handles->push_back(o->handle());
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!Object::isAlive((*handles)[i])) continue;
    GameObject* o = objects[i];
    for (size_t k = 0; k < o->components_.size(); ++k) quiet(*o->components_[k]);
  }
}

// Marks the whole subtree but queues only its top, since destroyNow collects the subtree afresh. A
// later destroy of a marked descendant does nothing.
void World::destroy(GameObject& object) {
  if (object.destroyQueued_) return;
  ScratchStack<GameObject*>::Lease subtree(objectLists_);
  collectSubtree(object, *subtree);
  for (GameObject* o : *subtree) o->destroyQueued_ = true;
  destroyQueue_.emplace_back(&object, object.handle());
}

void World::destroy(Component& component) {
  if (component.destroyQueued_) return;
  // From here activateObject passes the component over, though it stays in the object's list until
  // the flush.
  component.destroyQueued_ = true;
  ++hierarchyVersion_;
  componentDestroyQueue_.emplace_back(&component, component.handle());
}

// Runs the hooks and deletes the subtree before returning, so pointers to its objects and
// components are invalid afterwards.
void World::destroyImmediate(GameObject& object) { destroyNow(object); }

void World::dontDestroyOnLoad(GameObject& object) {
  // rootObjects tests persistence on roots only, so a child has to become a root for the mark to
  // count.
  if (object.parent_) object.setParent(nullptr, true);
  object.persistent_ = true;
}

std::vector<GameObject*> World::rootObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* r : roots_) {
    if (!r->persistent_) out.push_back(r);
  }
  return out;
}

// Leaves persistent roots and detached trees alone. The list from rootObjects is a copy, so
// destroyNow can edit roots_ meanwhile.
void World::clearScene() {
  for (GameObject* r : rootObjects()) {
    if (Object::isAlive(r->handle())) destroyNow(*r);
  }
}

void World::removeRoot(GameObject& object) { std::erase(roots_, &object); }

void World::destroyNow(GameObject& object) {
  ++hierarchyVersion_;
  ScratchStack<GameObject*>::Lease subtreeLease(objectLists_);
  ScratchStack<ObjectHandle>::Lease handlesLease(handleLists_);
  std::vector<GameObject*>& subtree = *subtreeLease;
  std::vector<ObjectHandle>& handles = *handlesLease;
  collectSubtree(object, subtree);
  for (GameObject* o : subtree) {
    // With the mark set, a destroy() from one of the hooks below on an object of this subtree
    // queues nothing.
    o->destroyQueued_ = true;
    handles.push_back(o->handle());
  }
  // 1. disable (and stop routines), 2. destruction step; hooks may destroy other objects, which
  // are queued; an object of this subtree destroyed immediately from a hook is skipped here.
  for (size_t i = 0; i < subtree.size(); ++i) {
    if (!Object::isAlive(handles[i])) continue;
    GameObject* o = subtree[i];
    for (size_t k = 0; k < o->components_.size(); ++k) quiet(*o->components_[k]);
  }
  for (size_t i = 0; i < subtree.size(); ++i) {
    if (!Object::isAlive(handles[i])) continue;
    GameObject* o = subtree[i];
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component& c = *o->components_[k];
      if (c.awoken_) c.onDestroy();
    }
    o->activeInHierarchy_ = false;
  }
  // A hook may have destroyed the top object immediately; that nested call has then already
  // unlinked and deleted it.
  if (!Object::isAlive(handles[0])) return;
  // Unlink the root of the subtree, then delete children before parents.
  if (object.parent_) {
    std::erase(object.parent_->children_, &object);
    object.parent_ = nullptr;
  } else {
    removeRoot(object);
  }
  // Backwards through a parents-first list: for A, B, and B's child C, the order is C, B, A.
  for (size_t i = subtree.size(); i-- > 0;) {
    if (!Object::isAlive(handles[i])) continue;
    GameObject* o = subtree[i];
    for (auto& c : o->components_) {
      if (Behaviour* b = c->asBehaviour()) {
        // Stopped again because onDestroy may have started new routines since the first pass.
        routines_.stopAll(*b);
        forgetBehaviour(*b);
      }
    }
    o->components_.clear();
    o->children_.clear();
    const size_t idx = o->ownerIndex_;
    // Fills the gap with the last object instead of shifting: removing index 1 of 5 moves index 4
    // to 1 and updates its ownerIndex_. The last object itself needs no swap.
    if (idx + 1 != objects_.size()) {
      std::swap(objects_[idx], objects_.back());
      objects_[idx]->ownerIndex_ = idx;
    }
    objects_.pop_back();  // deletes o
  }
}

void World::destroyComponentNow(Component& c) {
  ++hierarchyVersion_;
  GameObject& o = *c.owner_;
  quiet(c);
  if (c.awoken_) c.onDestroy();
  Behaviour* b = c.asBehaviour();
  // The behaviour lists hold plain pointers, so this must come before the erase that deletes the
  // component.
  if (b) forgetBehaviour(*b);
  // Searched for only after the hooks, which may have added or removed components and shifted its
  // position.
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != o.components_.end()) o.components_.erase(it);
}

void World::flushDestroyQueue() {
  // Entries carry the object's handle, so an entry whose object is already gone is skipped
  // without touching it.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Swapping empties the queues before hooks run, so what a hook queues goes into the fresh
    // queue without disturbing this loop. The outer loop repeats until nothing new is queued.
    flushingComponents_.clear();
    flushingComponents_.swap(componentDestroyQueue_);
    for (auto& [c, h] : flushingComponents_) {
      if (Object::isAlive(h)) destroyComponentNow(*c);
    }
    flushingObjects_.clear();
    flushingObjects_.swap(destroyQueue_);
    for (auto& [o, h] : flushingObjects_) {
      if (Object::isAlive(h)) destroyNow(*o);
    }
  }
}

void World::forgetBehaviour(Behaviour& b) {
  // O(1): the lists keep tombstones that are swept once per frame.
  if (b.inBehaviourList_) {
    // Null instead of an erase keeps the stored indices of the other behaviours right, also while
    // runStarts walks the pending list.
    behaviours_[b.listIndex_] = nullptr;
    b.inBehaviourList_ = false;
    behavioursDirty_ = true;
    stepListsDirty_ = true;
  }
  if (b.pendingStart_) {
    pendingStart_[b.pendingIndex_] = nullptr;
    b.pendingStart_ = false;
  }
}

void World::runStarts() {
  const size_t n = pendingStart_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = pendingStart_[i];
    if (!b) continue;
    // A behaviour woken in frame 5 starts in frame 6 at the earliest. One that is inactive or
    // disabled stays in the list and is tried again each frame.
    if (b->createdFrame_ >= time_.frameCount || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    // Cleared before start(), so a behaviour that destroys itself there leaves no slot for
    // forgetBehaviour to look up.
    b->pendingStart_ = false;
    pendingStart_[i] = nullptr;
    b->start();
  }
  // Sweep, keeping the order, and renumber what is left.
  size_t out = 0;
  // Slots A, null, C become A, C, and C's index goes from 2 to 1.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    if (Behaviour* b = pendingStart_[i]) {
      b->pendingIndex_ = out;
      pendingStart_[out++] = b;
    }
  }
  pendingStart_.resize(out);
}

// Closes the gaps and renumbers. The step lists need no rebuild for this, since they hold pointers
// and handles, not indices.
void World::compactBehaviours() {
  if (!behavioursDirty_) return;
  size_t out = 0;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    if (Behaviour* b = behaviours_[i]) {
      b->listIndex_ = out;
      behaviours_[out++] = b;
    }
  }
  behaviours_.resize(out);
  behavioursDirty_ = false;
}

// The list numbers are 0 for update, 1 for fixedUpdate and 2 for lateUpdate; the runStep calls in
// runFrame must use the same ones.
std::uint8_t World::unusedStepBit(size_t list) {
  constexpr std::uint8_t kBits[3] = {Behaviour::kNoUpdate, Behaviour::kNoFixedUpdate, Behaviour::kNoLateUpdate};
  return kBits[list];
}

void World::refreshStepLists() {
  for (size_t k = 0; k < 3; ++k) {
    stepLists_[k].clear();
    for (Behaviour* b : behaviours_) {
      if (b && !(b->unusedSteps_ & unusedStepBit(k))) stepLists_[k].push_back({b, b->handle()});
    }
  }
  stepListsDirty_ = false;
}

// Behaviours woken during a step mark the lists dirty and join at the next runStep call.
void World::runStep(size_t list, void (Behaviour::*step)()) {
  if (stepListsDirty_) refreshStepLists();
  const std::uint8_t unusedBit = unusedStepBit(list);
  // Only refreshStepLists changes the lists, and only here: a step may wake, forget or destroy
  // behaviours (the handle and the list flag tell), but it leaves this list as it is.
  const std::vector<StepEntry>& entries = stepLists_[list];
  const size_t n = entries.size();
  for (size_t i = 0; i < n; ++i) {
    const StepEntry e = entries[i];
    if (!Object::isAlive(e.handle)) continue;
    Behaviour* b = e.behaviour;
    if (!b->inBehaviourList_ || !b->started_ || (b->unusedSteps_ & unusedBit) || !b->isActiveAndEnabled()) continue;
    (b->*step)();
    // The bit can be set during the step itself; the next refresh then leaves the behaviour out of
    // this list.
    if (Object::isAlive(e.handle) && (b->unusedSteps_ & unusedBit)) stepListsDirty_ = true;
  }
}

void World::runFrame(double realDt) {
  if (realDt < 0) realDt = 0;
  Time& t = time_;
  t.frameCount += 1;
  t.unscaledDeltaTime = static_cast<float>(realDt);
  t.realtimeSinceStartup += realDt;
  t.unscaledTime += realDt;
  // After a 2 s stall at scale 1 with the default cap, game time moves 0.3333 s while real time
  // moves 2 s. A negative scale counts as 0.
  const double capped = std::min(realDt, static_cast<double>(t.maximumDeltaTime));
  const double dt = capped * std::max(0.0f, t.timeScale);
  t.deltaTime = static_cast<float>(dt);
  t.time += dt;

  // 1. platform events
  for (auto& s : systems_) s->beginFrame(*this);

  // 2. fixed steps
  accumulator_ += dt;
  const double fixedDt = t.fixedDeltaTime;
  // A frame of 0.05 s with 0.02 s steps runs two and carries 0.01 over. The tolerance lets a sum
  // that rounding left just short still count as a full step; fixedDeltaTime must be above 0 for
  // the loop to end.
  while (accumulator_ + 1e-9 >= fixedDt) {
    accumulator_ -= fixedDt;
    t.inFixedStep = true;
    t.fixedTime += fixedDt;
    // During fixed steps deltaTime reads as the step length; the frame's own value is put back
    // afterwards.
    const float frameDt = t.deltaTime;
    t.deltaTime = t.fixedDeltaTime;
    runStep(1, &Behaviour::fixedUpdate);
    for (auto& s : systems_) s->fixedStep(*this, t.fixedDeltaTime);
    t.deltaTime = frameDt;
    t.inFixedStep = false;
  }
  // The tolerance can leave a tiny negative rest, which is dropped here.
  if (accumulator_ < 0) accumulator_ = 0;

  // 3. start, update
  runStarts();
  // A behaviour started just above gets its first update in the same frame, but its first
  // fixedUpdate in a later one, as phase 2 is over.
  runStep(0, &Behaviour::update);

  // 4. routines, tweens
  routines_.tick();
  for (auto& s : systems_) s->frameStep(*this);

  // 5. late update
  runStep(2, &Behaviour::lateUpdate);
  for (auto& s : systems_) s->lateFrame(*this);

  // 6. destruction, rendering
  flushDestroyQueue();
  // Comes after the flush, so the gaps left by this frame's destruction are closed at once.
  compactBehaviours();
  for (auto& s : systems_) s->render(*this);
}

void World::collectComponents(std::vector<std::pair<Component*, ObjectHandle>>& out, bool activeOnly) const {
  std::vector<GameObject*> all;
  for (GameObject* r : roots_) collectSubtree(*r, all);
  for (GameObject* o : all) {
    if (activeOnly && !o->activeInHierarchy_) continue;
    for (auto& c : o->components_) out.emplace_back(c.get(), c->handle());
  }
}

void World::shutdown() {
  if (shutDown_) return;
  // Set before the hooks run, whereas shutDown_ is set last, once the roots are gone; the
  // destructor then skips its own pass over them.
  quitting_ = true;
  // The quit notification reaches every live component first (inactive ones included), in tree
  // order; a component destroyed by an earlier one's hook is skipped.
  std::vector<std::pair<Component*, ObjectHandle>> comps;
  collectComponents(comps, false);
  for (auto& [c, h] : comps) {
    if (Object::isAlive(h)) c->onApplicationQuit();
  }
  // Taken from roots_ and not rootObjects(), so persistent objects go as well.
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) {
    if (Object::isAlive(r->handle())) destroyNow(*r);
  }
  shutDown_ = true;
}

void World::setApplicationPaused(bool paused) {
  std::vector<std::pair<Component*, ObjectHandle>> comps;
  // Only components of active objects are told; whether the component itself is enabled is not
  // checked.
  collectComponents(comps, true);
  for (auto& [c, h] : comps) {
    if (Object::isAlive(h)) c->onApplicationPause(paused);
  }
}

}  // namespace engine
