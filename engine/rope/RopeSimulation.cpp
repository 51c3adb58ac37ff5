#include "engine/rope/RopeSimulation.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/rope/RopeWorld.h"

namespace engine {

std::unique_ptr<RopeSimulation> RopeSimulation::create(const RopeDesc& desc) {
  const std::string problem = desc.validate();
  if (!problem.empty()) {
    Log::error("rope '" + desc.name + "': " + problem);
    return nullptr;
  }
  return std::unique_ptr<RopeSimulation>(new RopeSimulation(desc));
}

RopeSimulation::RopeSimulation(const RopeDesc& desc)
    : name_(desc.name), particles_(desc.particles), elements_(desc.elements) {
  for (RopeParticle& p : particles_) p.previous = p.position;
  constraints_.reserve(elements_.size());
  lambda_.resize(elements_.size(), 0.0f);
  rows_.resize(elements_.size());
  inextensibleLink_.resize(elements_.size(), 0);
  holder_.resize(particles_.size(), -1);
  node_.resize(particles_.size(), -1);
  tethers_.reserve(2 * particles_.size());
  candidates_.reserve(16);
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
  constraints_.clear();  // keeps its capacity: one slot per element
  for (size_t e = 0; e < elements_.size(); ++e) {
    const RopeElement& el = elements_[e];
    inextensibleLink_[e] = !el.torn && el.compliance == 0.0f ? 1 : 0;
    if (el.torn) continue;
    constraints_.push_back({static_cast<int>(e), el.first, el.second, el.restLength, el.compliance});
  }
}

RopeTie* RopeSimulation::addTie(std::span<const int> particleIndices) {
  if (particleIndices.empty()) {
    Log::error("rope '" + name_ + "': tie " + std::to_string(ties_.size()) + " has no particles");
    return nullptr;
  }
  for (int index : particleIndices) {
    if (index < 0 || static_cast<size_t>(index) >= particles_.size()) {
      Log::error("rope '" + name_ + "': tie " + std::to_string(ties_.size()) + ": particle " +
                 std::to_string(index) + " does not exist (the rope has " + std::to_string(particles_.size()) +
                 " particles)");
      return nullptr;
    }
  }
  ties_.push_back(
      std::make_unique<RopeTie>(std::vector<int>(particleIndices.begin(), particleIndices.end())));
  return ties_.back().get();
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
