/*
 * Exercises the switch mechanics at three depths. A table drives the function that splices new
 * points into a track; the same item is then activated on a loaded map, which shows that the edit
 * reaches the live path. After that a switch element receives hand-made collision reports, and the
 * items wired to it record, open or stop something. The switch tests share one fixture that wires
 * the switch, its visual, its effect and two items before the first frame, so a test only has to
 * touch it and let time pass.
 */
#include <glm/vec3.hpp>

#include "GameScene.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/input/Path.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/tween/TweenSystem.h"
#include "game/mechanics/Switches.h"
#include "game/mechanics/Traps.h"

namespace snipdrop::test {
namespace {

using Points = std::vector<glm::vec3>;

// The y coordinate marks where a point came from: 0 for the track, 10 for an added one. The x
// coordinate tells points of the same origin apart.
glm::vec3 p(float i) { return {i, 0.0f, 0.0f}; }       // a track point
glm::vec3 n(float i) { return {i, 10.0f, 0.0f}; }      // a new point

// Turns a point list into text such as "p0 p1 n0 ", so two lists compare with one string check and
// a failure shows the order. The z coordinate is left out.
std::string describe(const Points& pts) {
  std::string out;
  for (const glm::vec3& v : pts) out += (v.y == 0.0f ? "p" : "n") + std::to_string(static_cast<int>(v.x)) + " ";
  return out;
}

// New points overwrite the track from fromIndex on and grow it when they run past its end; old
// points beyond the written range stay. An index at or past the end, or -2, appends.
TEST(TrackLockPoints, FromIndexTable) {
  struct Case {
    int fromIndex;
    Points track;
    Points added;
    Points expected;
    int fromIndexAfter;
  };
  const Points four = {p(0), p(1), p(2), p(3)};
  // Two points at index 0 of four replace p0 and p1 and leave p2 and p3. Three points at index 2
  // replace p2 and p3 and add a fifth. Index -1 on four points becomes 3, so p3 is replaced and
  // the index is stored back, while -2 and 9 keep their value.
  const Case cases[] = {
      {-2, four, {n(0), n(1)}, {p(0), p(1), p(2), p(3), n(0), n(1)}, -2},
      {-1, four, {n(0), n(1)}, {p(0), p(1), p(2), n(0), n(1)}, 3},
      {0, four, {n(0), n(1)}, {n(0), n(1), p(2), p(3)}, 0},
      {2, four, {n(0), n(1), n(2)}, {p(0), p(1), n(0), n(1), n(2)}, 2},
      {3, four, {n(0)}, {p(0), p(1), p(2), n(0)}, 3},
      {4, four, {n(0), n(1)}, {p(0), p(1), p(2), p(3), n(0), n(1)}, 4},
      {9, four, {n(0), n(1)}, {p(0), p(1), p(2), p(3), n(0), n(1)}, 9},
      {1, four, {}, four, 1},
      {-2, {}, {n(0)}, {n(0)}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fromIndex " + std::to_string(c.fromIndex) + " on " + describe(c.track));
    // ApplyPoints edits both the list and the index in place, so the test hands it copies and
    // leaves the table row intact for the expectations.
    Points pts = c.track;
    int from = c.fromIndex;
    TrackLockSwitchItem::ApplyPoints(pts, from, c.added);
    EXPECT_EQ(describe(pts), describe(c.expected));
    EXPECT_EQ(from, c.fromIndexAfter);
  }
}

// After the first call the track has five points and its last index is 4. Had the index stayed -1,
// the second call would give p0 p1 p2 n0 n5 n6 instead of replacing both added points.
TEST(TrackLockPoints, MinusOneIsResolvedOnceAndKept) {
  Points pts = {p(0), p(1), p(2), p(3)};
  int from = -1;
  TrackLockSwitchItem::ApplyPoints(pts, from, {n(0), n(1)});
  ASSERT_EQ(from, 3);
  // A second activation starts where the first one did, not at the new last point.
  TrackLockSwitchItem::ApplyPoints(pts, from, {n(5), n(6)});
  EXPECT_EQ(describe(pts), describe({p(0), p(1), p(2), n(5), n(6)}));
}

class TrackLockSwitchTest : public GameScene {};

TEST_F(TrackLockSwitchTest, ActivationEditsTheCurrentMapsTrack) {
  build({.maps = 1});
  // The map file has to exist before the frame runs, since the map and its track path are expected
  // right after it.
  files.write("Maps/Map0.json", TempResources::levelTemplate(
                                    R"({"name": "Track", "components": [{"type": "Path", "points": [[0,0,0], [1,0,0], [2,0,0], [3,0,0]]}]})"));
  frames(1);
  ASSERT_NE(game().map(), nullptr);
  engine::Path* track = game().map()->trackPath.get();
  ASSERT_NE(track, nullptr);

  auto& item = world->createObject("Lock").addComponent<TrackLockSwitchItem>();
  item.fromIndex = -1;
  item.newPoints = {n(0), n(1)};
  item.OnActivateAction();
  EXPECT_EQ(describe(track->points), describe({p(0), p(1), p(2), n(0), n(1)}));
  EXPECT_EQ(item.fromIndex, 3);
}

/// An item that writes its name into a journal when the switch activates it.
class JournalItem : public SwitchInteractionBase {
 public:
  std::vector<std::string>* journal = nullptr;
  engine::ParticleSystem* vfx = nullptr;
  // The entry is written before the effect is stopped. The next item therefore finds an effect
  // that was told to stop, and its "after vfx" depends on the switch starting it again.
  void OnActivateAction() override {
    journal->push_back(gameObject().name() + (vfx && vfx->isPlaying() ? " after vfx" : ""));
    if (vfx) vfx->stop();
  }
};

class SwitchElementTest : public GameScene {
 protected:
  void SetUp() override {
    build();
    world->addSystem<engine::PhysicsSystem>();
    world->addSystem<engine::TweenSystem>();
    engine::GameObject& s = world->createObject("Switch");
    visual = &world->createObject("Visual", &s);
    vfx = &world->createObject("Vfx", &s).addComponent<engine::ParticleSystem>();
    // Looping keeps the effect from running out by itself before an item looks at it.
    vfx->looping = true;
    sw = &s.addComponent<SwitchElement>();
    sw->switchVisual = visual;
    for (const char* name : {"First", "Second"}) {
      auto& item = world->createObject(name).addComponent<JournalItem>();
      item.journal = &activations;
      item.vfx = vfx;
      // The order of this list is the order in which the journal entries are expected.
      sw->interactWithItems.emplace_back(&item);
    }
    frames(1);
    play();
  }
  engine::GameObject& body(const std::string& name, const char* tag) {
    engine::GameObject& o = world->createObject(name);
    o.setTag(tag);
    return o;
  }
  // Delivers the report straight to the switch, without a physics step. Both colliders are null
  // and there are no contacts, so the touching object and its tag are what the switch has to go
  // by.
  void touch(engine::GameObject& o) {
    engine::Collision report(&o, nullptr, nullptr, {}, glm::vec3(0.0f));
    engine::PhysicsReportDispatch::collisionEnter(*sw, report);
  }

  std::vector<std::string> activations;
  SwitchElement* sw = nullptr;
  engine::GameObject* visual = nullptr;
  engine::ParticleSystem* vfx = nullptr;
};

TEST_F(SwitchElementTest, TheFirstTouchByABodyPartActivatesEachItemOnceInOrder) {
  touch(body("Pin", "Pin"));
  touch(body("Saw", "Trap"));
  EXPECT_TRUE(activations.empty()) << "only the character presses a switch";

  PGBehaviour::player()->isDead = true;  // the dead character still presses it
  engine::GameObject& hand = body("Hand", "Player");
  touch(hand);
  EXPECT_EQ(activations, (std::vector<std::string>{"First after vfx", "Second after vfx"}));
  seconds(0.5);
  EXPECT_NEAR(visual->transform().localScale().y, 0.3f, 1e-3f) << "pressed down";

  // Back at exactly 1, the scale would move if a second press animation ran, which is why the
  // check below compares without a tolerance.
  visual->transform().setLocalScale(glm::vec3(1.0f));
  touch(hand);
  touch(body("Foot", "Player"));
  seconds(0.5);
  EXPECT_EQ(activations.size(), 2u) << "a switch works once";
  EXPECT_EQ(visual->transform().localScale().y, 1.0f) << "no second press animation";
}

TEST_F(SwitchElementTest, ItemsOpenDoorsAndStopTraps) {
  engine::GameObject& left = world->createObject("LeftDoor");
  engine::GameObject& right = world->createObject("RightDoor");
  auto& doors = world->createObject("Doors").addComponent<DoorSwitchItem>();
  doors.leftDoor = &left;
  doors.rightDoor = &right;
  engine::GameObject& t = world->createObject("Trap");
  auto& collider = t.addComponent<engine::BoxCollider>();
  t.addComponent<Trap>();
  auto& stop = t.addComponent<StopTrapsSwitchItem>();
  // Replaces the two journal items of the fixture, so one touch has to reach both the doors and
  // the trap.
  sw->interactWithItems = {engine::Ref<SwitchInteractionBase>(&doors), engine::Ref<SwitchInteractionBase>(&stop)};

  touch(body("Hips", "Player"));
  EXPECT_FALSE(collider.enabled()) << "a stopped trap no longer collides";
  // The doors narrow over time: after 0.25 s the width lies strictly between 1 and 0.15, and after
  // 0.55 s it has settled at 0.15. The height stays 1.
  seconds(0.25);
  const float halfway = left.transform().localScale().x;
  EXPECT_GT(halfway, 0.15f);
  EXPECT_LT(halfway, 1.0f);
  seconds(0.3);
  EXPECT_NEAR(left.transform().localScale().x, 0.15f, 1e-4f);
  EXPECT_NEAR(right.transform().localScale().x, 0.15f, 1e-4f);
  EXPECT_EQ(left.transform().localScale().y, 1.0f);
}

}  // namespace
}  // namespace snipdrop::test
