/*
 * Owns a rope's particles, elements and ties between steps: creation, tearing, laying out at rest
 * and handing out ties. Elements are the lasting record, and the active constraints are derived
 * from them, so a tear takes effect in the constraints only after rebuildConstraints(). Scratch
 * arrays are sized once from the particle and element counts, neither of which changes here
 * afterwards.
 */
#include "engine/rope/RopeSimulation.h"

#include <algorithm>
#include <cassert>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/rope/RopeWorld.h"

namespace engine {

std::unique_ptr<RopeSimulation> RopeSimulation::create(const RopeDesc& desc) {
  const std::string problem = desc.validate();
  if (!problem.empty()) {
    Log::error("rope '" + desc.name + "': " + problem);
    return nullptr;
  }
  // The constructor is private, which std::make_unique cannot reach, and it relies on the
  // description having passed validate().
  return std::unique_ptr<RopeSimulation>(new RopeSimulation(desc));
}

RopeSimulation::RopeSimulation(const RopeDesc& desc)
    : name_(desc.name), particles_(desc.particles), elements_(desc.elements) {
  // Whatever `previous` the description held is dropped, so no velocity can be derived from a
  // stale place.
  for (RopeParticle& p : particles_) p.previous = p.position;
  constraints_.reserve(elements_.size());
  lambda_.resize(elements_.size(), 0.0f);
  rows_.resize(elements_.size());
  inextensibleLink_.resize(elements_.size(), 0);
  holder_.resize(particles_.size(), -1);
  node_.resize(particles_.size(), -1);
  plannedNodes_.resize(particles_.size(), -1);
  tethers_.reserve(2 * particles_.size());
  bodyTethers_.reserve(2 * particles_.size());
  plan_.resize(elements_.size());
  stiffRows_.reserve(elements_.size());
  candidates_.reserve(16);
  // Comes last because it writes inextensibleLink_, which must already have its size.
  rebuildConstraints();
}

RopeSimulation::~RopeSimulation() {
  if (world_ != nullptr) world_->removeRope(*this);
}

RopeParticle& RopeSimulation::particle(size_t index) {
  assert(index < particles_.size());
  return particles_[index];
}

float RopeSimulation::restLength() const {
  float length = 0.0f;
  for (const RopeElement& e : elements_) length += e.torn ? 0.0f : e.restLength;
  return length;
}

bool RopeSimulation::tear(int elementIndex) {
  if (elementIndex < 0 || static_cast<size_t>(elementIndex) >= elements_.size()) {
    Log::error("rope '" + name_ + "': cannot tear element " + std::to_string(elementIndex) + ": it has " +
               std::to_string(elements_.size()) + " elements");
    return false;
  }
  RopeElement& element = elements_[static_cast<size_t>(elementIndex)];
  if (element.torn) return false;
  element.torn = true;
  return true;
}

void RopeSimulation::rebuildConstraints() {
  // Marks anything planned from the old constraints as out of date, even if the rebuilt list turns
  // out the same.
  ++constraintsGeneration_;
  constraints_.clear();  // keeps its capacity: one slot per element
  for (size_t e = 0; e < elements_.size(); ++e) {
    const RopeElement& el = elements_[e];
    inextensibleLink_[e] = !el.torn && el.compliance == 0.0f ? 1 : 0;
    if (el.torn) continue;
    // The element index is stored because tears leave gaps: with element 1 of three torn,
    // constraint 1 is element 2.
    constraints_.push_back({static_cast<int>(e), el.first, el.second, el.restLength, el.compliance});
  }
}

// Marks the named particles, walks them in chain order to fill each gap between two of them, then
// hangs the loose ends. Each span starts from where the previous one really ended, so a particle
// pulled in for being too far shifts the start of the next span.
void RopeSimulation::layOutAtRest(std::span<const std::pair<int, glm::vec3>> places, const glm::vec3& down) {
  const int count = static_cast<int>(particles_.size());
  // holder_ is step scratch; between steps it serves to mark the named particles (-1: not named).
  std::fill(holder_.begin(), holder_.end(), -1);
  for (size_t k = 0; k < places.size(); ++k) {
    const int index = places[k].first;
    if (index < 0 || index >= count) continue;
    holder_[static_cast<size_t>(index)] = static_cast<int>(k);
    particles_[static_cast<size_t>(index)].position = places[k].second;
  }
  auto rest = [this](int element) { return elements_[static_cast<size_t>(element)].restLength; };
  int first = -1;
  int last = -1;
  for (int i = 0; i < count; ++i) {
    if (holder_[static_cast<size_t>(i)] < 0) continue;
    if (first < 0) first = i;
    if (last >= 0 && i > last + 1) {
      // From the one before along the way to this one, no farther apart than the rope allows.
      const glm::vec3 from = particles_[static_cast<size_t>(last)].position;
      const glm::vec3 way = particles_[static_cast<size_t>(i)].position - from;
      const float distance = glm::length(way);
      float length = 0.0f;
      for (int e = last; e < i; ++e) length += rest(e);
      // With 3 m of rope and ends 4 m apart the scale is 0.75, so the last particle stops 3 m
      // along. With ends 2 m apart it is 1 and the particles bunch up evenly. Coinciding ends also
      // give 1, avoiding a division by zero.
      const float scale = distance > length ? length / distance : 1.0f;
      float along = 0.0f;
      for (int k = last + 1; k <= i; ++k) {
        along += rest(k - 1);
        particles_[static_cast<size_t>(k)].position = from + way * (scale * along / length);
      }
    } else if (last >= 0) {
      // Neighbours both named: the second stays where it was named unless farther than the element.
      const glm::vec3 from = particles_[static_cast<size_t>(last)].position;
      const glm::vec3 way = particles_[static_cast<size_t>(i)].position - from;
      const float distance = glm::length(way);
      if (distance > rest(last)) particles_[static_cast<size_t>(i)].position = from + way * (rest(last) / distance);
    }
    last = i;
  }
  if (first >= 0) {
    // Runs outward from the named particle, as each position builds on its neighbour's.
    for (int i = first - 1; i >= 0; --i) {
      particles_[static_cast<size_t>(i)].position = particles_[static_cast<size_t>(i + 1)].position + down * rest(i);
    }
    for (int i = last + 1; i < count; ++i) {
      particles_[static_cast<size_t>(i)].position = particles_[static_cast<size_t>(i - 1)].position + down * rest(i - 1);
    }
  }
  std::fill(holder_.begin(), holder_.end(), -1);
  for (RopeParticle& p : particles_) {
    p.previous = p.position;
    p.velocity = glm::vec3(0.0f);
  }
  std::fill(lambda_.begin(), lambda_.end(), 0.0f);
}

RopeTie* RopeSimulation::addTie(std::span<const int> particleIndices) {
  if (particleIndices.empty()) {
    Log::error("rope '" + name_ + "': tie " + std::to_string(ties_.size()) + " has no particles");
    return nullptr;
  }
  // Every index is checked before ties_ changes, so a refused group leaves the rope as it was.
  for (int index : particleIndices) {
    if (index < 0 || static_cast<size_t>(index) >= particles_.size()) {
      Log::error("rope '" + name_ + "': tie " + std::to_string(ties_.size()) + ": particle " +
                 std::to_string(index) + " does not exist (the rope has " + std::to_string(particles_.size()) +
                 " particles)");
      return nullptr;
    }
  }
  if (!spareTies_.empty()) {
    ties_.push_back(std::move(spareTies_.back()));
    spareTies_.pop_back();
    ties_.back()->reuse(particleIndices);
  } else {
    ties_.push_back(
        std::make_unique<RopeTie>(std::vector<int>(particleIndices.begin(), particleIndices.end())));
  }
  // The tie is held by pointer, so this address survives ties_ growing.
  return ties_.back().get();
}

void RopeSimulation::reserveTies(size_t count, size_t particlesEach) {
  // Counts the spares already waiting too, since each of them may move into ties_ later.
  ties_.reserve(ties_.size() + spareTies_.size() + count);
  spareTies_.reserve(spareTies_.size() + count);
  std::vector<int> room;
  room.reserve(particlesEach);
  for (size_t i = 0; i < count; ++i) {
    auto tie = std::make_unique<RopeTie>(std::vector<int>(particlesEach, 0));
    tie->reuse(std::span<const int>(room));  // empty, with the room kept
    spareTies_.push_back(std::move(tie));
  }
}

RopeTie& RopeSimulation::tie(size_t index) {
  assert(index < ties_.size());
  return *ties_[index];
}

const RopeTie& RopeSimulation::tie(size_t index) const {
  assert(index < ties_.size());
  return *ties_[index];
}

}  // namespace engine
