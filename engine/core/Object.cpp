#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

// Generations per slot; a slot is free while its generation is even, taken while it is odd.
// The table only grows, so reading it for a stale handle is always safe.
struct Registry {
  std::vector<uint32_t> generations{0};
  std::vector<uint32_t> freeSlots;
  size_t live = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

struct ObjectRegistryView {
  static void publish(const uint32_t* generations, size_t size) {
    Object::liveGenerations_ = generations;
    Object::liveSlots_ = size;
  }
};

Object::Object() {
  Registry& r = registry();
  uint32_t slot;
  if (!r.freeSlots.empty()) {
    slot = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(r.generations.size());
    r.generations.push_back(0);
    ObjectRegistryView::publish(r.generations.data(), r.generations.size());
  }
  r.generations[slot] += 1;  // now odd: taken
  handle_ = {slot, r.generations[slot]};
  ++r.live;
}

Object::~Object() {
  Registry& r = registry();
  r.generations[handle_.slot] += 1;  // even again: every handle to this object is stale
  r.freeSlots.push_back(handle_.slot);
  --r.live;
}


size_t Object::liveCount() { return registry().live; }

}  // namespace engine
