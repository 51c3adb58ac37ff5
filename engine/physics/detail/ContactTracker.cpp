/*
 * Turns the touching pairs gathered during a step into an ordered list of enter, stay and exit
 * events. Pairs collect in one list, which is sorted, cut to one entry per key and then merged
 * against the equally sorted list of the step before. The merged list then becomes the one to
 * compare with next time.
 */
#include "engine/physics/detail/ContactTracker.h"

#include <algorithm>
#include <tuple>

namespace engine::physics_detail {
namespace {

auto key(const TrackedPair& p) { return std::tie(p.a, p.b, p.trigger); }

bool keyLess(const TrackedPair& l, const TrackedPair& r) { return key(l) < key(r); }

}  // namespace

// Without a point, the event keeps its default point, normal, separation and velocity; exits are
// sent this way.
void ContactTracker::emit(ContactEventType type, const TrackedPair& p, bool withPoint) {
  ContactEvent& e = events_.emplace_back();
  e.type = type;
  e.shapeA = p.a;
  e.shapeB = p.b;
  e.bodyA = p.bodyA;
  e.bodyB = p.bodyB;
  e.shapeUserDataA = p.shapeUserDataA;
  e.shapeUserDataB = p.shapeUserDataB;
  e.bodyUserDataA = p.bodyUserDataA;
  e.bodyUserDataB = p.bodyUserDataB;
  if (withPoint) {
    e.point = p.point;
    e.normal = p.normal;
    e.separation = p.separation;
    e.relativeVelocity = p.relativeVelocity;
  }
}

void ContactTracker::finish() {
  // Deepest first within a pair, then keep one entry per pair.
  std::sort(current_.begin(), current_.end(), [](const TrackedPair& l, const TrackedPair& r) {
    if (key(l) != key(r)) return key(l) < key(r);
    return l.separation < r.separation;
  });
  current_.erase(std::unique(current_.begin(), current_.end(),
                             [](const TrackedPair& l, const TrackedPair& r) { return key(l) == key(r); }),
                 current_.end());

  events_.clear();
  auto prev = previous_.begin();
  auto cur = current_.begin();
  while (prev != previous_.end() || cur != current_.end()) {
    // If neither flag ends up true, both keys are equal and the pair touched in both steps. With
    // P, Q before and Q, R now (all solid), the walk emits exit P, stay Q, enter R.
    const bool takePrev = cur == current_.end() || (prev != previous_.end() && keyLess(*prev, *cur));
    const bool takeCur = prev == previous_.end() || (cur != current_.end() && keyLess(*cur, *prev));
    if (takePrev) {
      emit(prev->trigger ? ContactEventType::TriggerExit : ContactEventType::ContactExit, *prev, false);
      ++prev;
    } else if (takeCur) {
      emit(cur->trigger ? ContactEventType::TriggerEnter : ContactEventType::ContactEnter, *cur, true);
      ++cur;
    } else {
      if (prev->epochA != cur->epochA || prev->epochB != cur->epochB) {
        // A shape was disabled and enabled again between the steps: that contact has ended and
        // this is a new one.
        emit(prev->trigger ? ContactEventType::TriggerExit : ContactEventType::ContactExit, *prev, false);
        emit(cur->trigger ? ContactEventType::TriggerEnter : ContactEventType::ContactEnter, *cur, true);
      } else if (!cur->trigger) {
        emit(ContactEventType::ContactStay, *cur, true);
      }
      ++prev;
      ++cur;
    }
  }
  // The old list lands in current_, so begin() must clear it before the next add().
  previous_.swap(current_);
}

}  // namespace engine::physics_detail
