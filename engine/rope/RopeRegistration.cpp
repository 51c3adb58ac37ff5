/*
 * Binds the keys a prefab may use to the fields of the three rope components, through one reader
 * callback per component that has fields.
 */
#include "engine/rope/RopeRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeDesc.h"
#include "engine/rope/RopeSolver.h"

namespace engine {

void registerRopeComponents(ComponentRegistry& registry) {
  registry.add<Rope>("Rope", [](Rope& c, FieldReader& f) {
    // The upper bound is the limit RopeDesc declares, so raising it there widens this range too.
    f("particleCount", c.settings_.particleCount, FieldRange<int>{1, RopeDesc::kMaxParticles});
    f("start", c.settings_.start);
    f("end", c.settings_.end);
    f("particleMass", c.settings_.particleMass);
    f("radius", c.settings_.radius);
    f("compliance", c.settings_.compliance);
  });
  registry.add<RopeAttachment>("RopeAttachment", [](RopeAttachment& c, FieldReader& f) {
    f("target", c.target_);
    // The "mode" key fills type_, accepting these two spellings.
    f("mode", c.type_, {{"Static", RopeAttachmentType::Static}, {"Dynamic", RopeAttachmentType::Dynamic}});
    f("particles", c.particles_);
  });
  registry.add<RopeSolver>("RopeSolver");
}

}  // namespace engine
