/*
 * Gives each test component a registry name and, where it has fields, a callback that offers every
 * member to a FieldReader under a string key. Once the fields and references are filled in,
 * Probe::awake writes one line to a shared journal, with "-" for an empty reference.
 */
#include "TestComponents.h"

#include "engine/assets/FieldReader.h"

namespace engine::test {

// Static, so Probes of all tests in the process append to the same list; a test comparing its
// contents must start from an emptied journal.
std::vector<std::string> Probe::awakeJournal;

std::string nameOf(const Ref<GameObject>& ref) { return ref ? ref->name() : "-"; }

void Probe::awake() {
  awakeJournal.push_back(gameObject().name() + " label=" + label + " target=" + nameOf(target) +
                         " peer=" + (peer ? peer->gameObject().name() : "-"));
}

void registerTestComponents(ComponentRegistry& registry) {
  registry.add<Marker>("Marker", [](Marker& c, FieldReader& f) { f("id", c.id); });
  registry.add<Other>("Other");
  registry.add<Probe>("Probe", [](Probe& c, FieldReader& f) {
    f("speed", c.speed);
    f("count", c.count);
    f("flag", c.flag);
    f("precise", c.precise);
    f("small", c.small);
    f("label", c.label);
    f("v2", c.v2);
    f("v3", c.v3);
    f("colour", c.colour);
    f("turn", c.turn);
    // Enums are given as names through this table, and the vector below uses the same table.
    f("mode", c.mode, {{"Idle", Mode::Idle}, {"Loop", Mode::Loop}, {"PingPong", Mode::PingPong}});
    f("modes", c.modes, {{"Idle", Mode::Idle}, {"Loop", Mode::Loop}, {"PingPong", Mode::PingPong}});
    f("weights", c.weights);
    f("points", c.points);
    f("names", c.names);
    f("grid", c.grid);
    f("bits", c.bits);
    f("target", c.target);
    f("peer", c.peer);
    f("marker", c.marker);
    f("anyBehaviour", c.anyBehaviour);
    f("targets", c.targets);
    f("markers", c.markers);
    f("ranged", c.ranged, FieldRange<int>{1, 100});
    f("fraction", c.fraction, FieldRange<float>{0.0f, 1.0f});
  });
}

}  // namespace engine::test
