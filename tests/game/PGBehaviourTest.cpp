/*
 * Steps a real engine World by hand to pin down when behaviours built on PGBehaviour run their
 * delayed callbacks, teardown hook and keyboard callbacks, and which object its shared references
 * point to. A test adds a Probe through the fixture, arms something on it, runs a known number of
 * 0.02 s frames and counts the effects. Game code advances between assertions just where a test
 * steps the world, so a check placed right after a call shows what happened inside that call. The
 * keyboard tests add a headless keyboard to the same world and play the user's part on it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/HeadlessKeyboard.h"
#include "game/levels/DataManager.h"
#include "game/levels/ResourcesManager.h"
#include "game/mechanics/Player.h"
#include "game/session/Game.h"
#include "game/session/PGBehaviour.h"
#include "services/hub/PGManager.h"

namespace snipdrop::test {
namespace {

/// A plain game behaviour: counts its teardown hook and can run code in its frame step.
class Probe : public PGBehaviour {
 public:
  // Points at a counter owned by the test, so the count can still be read after the probe is gone.
  int* disposed = nullptr;
  // Runs inside the frame step, which lets a test arm a callback from there instead of between two
  // frames.
  std::function<void()> onUpdate;

 protected:
  void update() override {
    if (onUpdate) onUpdate();
  }
  void OnDisposeNotQuitting() override {
    if (disposed) ++*disposed;
  }
};

class PGBehaviourTest : public ::testing::Test {
 protected:
  // The reference is valid until the world destroys the object, so a test must not use it past
  // that point.
  Probe& addProbe(const std::string& name = "Probe") { return world.createObject(name).addComponent<Probe>(); }
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) world.runFrame(dt);
  }

  engine::World world;
};

TEST_F(PGBehaviourTest, InvokeCallbackWithNoDelayRunsOnALaterFrameOnce) {
  Probe& p = addProbe();
  int runs = 0;
  p.InvokeCallback(0.0f, [&] { ++runs; });
  EXPECT_EQ(runs, 0) << "never inside the call";
  frames(1);
  EXPECT_EQ(runs, 1);
  // Five further frames would expose a callback that repeats instead of running once.
  frames(5);
  EXPECT_EQ(runs, 1);
}

TEST_F(PGBehaviourTest, InvokeCallbackFromAFrameStepWaitsForTheNextFrame) {
  Probe& p = addProbe();
  int runs = 0;
  bool armed = false;
  frames(1);
  p.onUpdate = [&] {
    // The frame step comes round again in the next frame; without this flag it would request a
    // second callback and the count would no longer describe a single request.
    if (armed) return;
    armed = true;
    p.InvokeCallback(0.0f, [&] { ++runs; });
  };
  frames(1);
  EXPECT_EQ(runs, 0) << "the routine step of the same frame must not run it";
  frames(1);
  EXPECT_EQ(runs, 1);
}

TEST_F(PGBehaviourTest, GameTimeCallbackWaitsWhileTheTimeScaleIsZero) {
  Probe& p = addProbe();
  int runs = 0;
  world.time().timeScale = 0.0f;
  p.InvokeCallback(0.5f, [&] { ++runs; });
  frames(100);  // two seconds of real time
  EXPECT_EQ(runs, 0);
  world.time().timeScale = 1.0f;
  // 0.4 s is 20 frames, still short of the 0.5 s delay, and the 10 frames after them bring the
  // total to 0.6 s. Staying 0.1 s away on both sides keeps the test independent of the exact frame
  // in which the delay is reached.
  frames(framesFor(0.4));
  EXPECT_EQ(runs, 0);
  frames(framesFor(0.2));
  EXPECT_EQ(runs, 1);
}

TEST_F(PGBehaviourTest, UnscaledCallbackRunsAfterRealTimeWhileTheTimeScaleIsZero) {
  Probe& p = addProbe();
  int runs = 0;
  world.time().timeScale = 0.0f;
  // The final argument selects unscaled time, so the wait is measured by the frame length passed
  // to the world even though the scale is zero.
  p.InvokeCallback(0.5f, [&] { ++runs; }, true);
  frames(framesFor(0.4));
  EXPECT_EQ(runs, 0);
  frames(framesFor(0.2));
  EXPECT_EQ(runs, 1);
  // An exact comparison works because the scale was zero from the first frame, so no fraction
  // could add up.
  EXPECT_EQ(world.time().time, 0.0) << "game time never moved";
}

TEST_F(PGBehaviourTest, CallbackNeverRunsWhenItsObjectGoesFirst) {
  struct Case {
    const char* name;
    std::function<void(engine::World&, engine::GameObject&)> interrupt;
  };
  const std::vector<Case> cases = {
      {"deactivated, then active again", [](engine::World& w, engine::GameObject& o) {
         // The object is off for a single frame and active again at about 0.06 s, well before the
         // 0.2 s delay ends. A callback that had merely been paused would still come due, so the
         // test shows that switching off drops it.
         o.setActive(false);
         w.runFrame(kFrame);
         o.setActive(true);
       }},
      {"destroyed", [](engine::World& w, engine::GameObject& o) { w.destroy(o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe& p = addProbe(c.name);
    int runs = 0;
    p.InvokeCallback(0.2f, [&] { ++runs; });
    frames(2);
    c.interrupt(world, p.gameObject());
    // 50 frames go far past the 0.2 s delay, giving a surviving callback time to show itself. The
    // probe is not touched after the interruption, because in the second case it no longer exists.
    frames(framesFor(1.0));
    EXPECT_EQ(runs, 0);
  }
}

TEST_F(PGBehaviourTest, TeardownHookRunsOnceOnANormalDestroy) {
  int disposed = 0;
  Probe& parent = addProbe("Parent");
  parent.disposed = &disposed;
  // The child has its own hook on the same counter; the test destroys just the parent, so a total
  // of 2 shows that destruction reaches down the tree.
  Probe& child = world.createObject("Child", &parent.gameObject()).addComponent<Probe>();
  child.disposed = &disposed;
  frames(1);

  world.destroy(parent.gameObject());
  EXPECT_EQ(disposed, 0) << "destruction waits for the end of the frame";
  frames(1);
  EXPECT_EQ(disposed, 2) << "once for the parent, once for the child";
  frames(3);
  EXPECT_EQ(disposed, 2);

  Probe& now = addProbe("Immediate");
  now.disposed = &disposed;
  // The immediate form runs the hook inside the call, so the count goes from 2 to 3 without a
  // frame.
  world.destroyImmediate(now.gameObject());
  EXPECT_EQ(disposed, 3);
}

TEST_F(PGBehaviourTest, TeardownHookDoesNotRunWhenTheAppQuits) {
  int disposed = 0;
  // All the probes share one counter, so a single hook that ran during shutdown would make it
  // non-zero.
  for (const char* name : {"A", "B"}) addProbe(name).disposed = &disposed;
  // One that woke and was switched off later: the quit notice reaches inactive objects too.
  Probe& off = addProbe("Off");
  off.disposed = &disposed;
  frames(2);
  off.gameObject().setActive(false);
  world.shutdown();
  EXPECT_EQ(disposed, 0);
}

TEST_F(PGBehaviourTest, ALaterSharedObjectReplacesTheFirst) {
  struct Case {
    const char* name;
    // Both functions return the base pointer so that five unrelated component types can go through
    // one loop and be compared by address.
    std::function<engine::Component*(engine::GameObject&)> add;
    std::function<engine::Component*()> shared;
  };
  const std::vector<Case> cases = {
      {"Game", [](engine::GameObject& o) -> engine::Component* { return &o.addComponent<Game>(); },
       []() -> engine::Component* { return PGBehaviour::game(); }},
      {"DataManager", [](engine::GameObject& o) -> engine::Component* { return &o.addComponent<DataManager>(); },
       []() -> engine::Component* { return PGBehaviour::dataManager(); }},
      {"ResourcesManager",
       [](engine::GameObject& o) -> engine::Component* { return &o.addComponent<ResourcesManager>(); },
       []() -> engine::Component* { return PGBehaviour::resourcesManager(); }},
      {"Player", [](engine::GameObject& o) -> engine::Component* { return &o.addComponent<Player>(); },
       []() -> engine::Component* { return PGBehaviour::player(); }},
      {"Cam", [](engine::GameObject& o) -> engine::Component* { return &o.addComponent<Cam>(); },
       []() -> engine::Component* { return PGBehaviour::cam(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No frame runs between adding the component and reading the reference, so the reference has
    // to be set while the component is being added.
    engine::Component* first = c.add(world.createObject(std::string(c.name) + "1"));
    EXPECT_EQ(c.shared(), first);
    engine::Component* second = c.add(world.createObject(std::string(c.name) + "2"));
    EXPECT_EQ(c.shared(), second);
    // A destroyed object leaves its reference empty; nothing falls back to the first one.
    world.destroyImmediate(second->gameObject());
    EXPECT_EQ(c.shared(), nullptr);
    // The first object was still alive when the reference read null, which is what rules out a
    // fallback. It is removed here so that it does not linger into the next case.
    world.destroyImmediate(first->gameObject());
  }
}

TEST_F(PGBehaviourTest, HubReferenceIsTakenByTheFirstBehaviourThatFindsItEmpty) {
  addProbe("Early");
  EXPECT_EQ(PGBehaviour::pgManager(), nullptr) << "no hub yet";

  engine::GameObject& h = world.createDetached("PGManager");
  PGManager& hub = h.addComponent<PGManager>();
  world.attach(h, nullptr);
  EXPECT_EQ(PGBehaviour::pgManager(), nullptr) << "nothing refreshes the reference by itself";

  // Adding any later behaviour is enough to fill the empty reference, again without a frame; this
  // probe is not used for anything else.
  addProbe("Late");
  EXPECT_EQ(PGBehaviour::pgManager(), &hub);
}

TEST_F(PGBehaviourTest, ScreenRatiosAgainstThePortraitReference) {
  struct Case {
    int w, h;
    float sw, sh;
  };
  // Each ratio is a side divided by the 1248 by 2688 reference: 624 / 1248 gives 0.5, and 2496 /
  // 1248 gives 2 while the height ratio stays 1, so the axes are independent. These ratios are
  // exact in a float, which allows plain equality.
  const Case cases[] = {{1248, 2688, 1.0f, 1.0f}, {624, 1344, 0.5f, 0.5f}, {2496, 2688, 2.0f, 1.0f}};
  Probe& p = addProbe();
  for (const Case& c : cases) {
    engine::Screen screen{c.w, c.h};
    world.provide<engine::Screen>(&screen);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(p.ScreenScaleW(), c.sw);
    EXPECT_EQ(p.ScreenScaleH(), c.sh);
  }
  // The world was given the address of a screen local to the loop; this withdraws it now that the
  // last one is gone.
  world.provide<engine::Screen>(nullptr);
}

class KeyboardTest : public PGBehaviourTest {
 protected:
  KeyboardTest() { world.provide<engine::Keyboard>(&keyboard); }
  engine::HeadlessKeyboard keyboard;
  // Collects what the callbacks deliver, in order. Even an empty text would add an entry, so an
  // empty vector means no callback ran.
  std::vector<std::string> typed;
};

TEST_F(KeyboardTest, ConfirmedTextIsDeliveredOnceAndTheRequestPassesThrough) {
  Probe& p = addProbe();
  p.OpenKeyboard([&](std::string s) { typed.push_back(std::move(s)); }, "Player", engine::KeyboardKind::EmailAddress,
                 false, true, true, true, "nickname", 12);
  const engine::KeyboardRequest& r = keyboard.lastRequest();
  EXPECT_EQ(r.text, "Player");
  EXPECT_EQ(r.kind, engine::KeyboardKind::EmailAddress);
  EXPECT_FALSE(r.autocorrection);
  EXPECT_TRUE(r.multiline);
  EXPECT_TRUE(r.secure);
  EXPECT_TRUE(r.alert);
  EXPECT_EQ(r.placeholder, "nickname");
  EXPECT_EQ(r.characterLimit, 12);

  keyboard.last()->type("Ann");
  frames(3);
  EXPECT_TRUE(typed.empty()) << "nothing while the keyboard is shown";
  // Confirming does not call back by itself; the text arrives from the next frame step, which is
  // why the vector is still empty on the following line.
  keyboard.last()->confirm();
  EXPECT_TRUE(typed.empty());
  frames(1);
  EXPECT_EQ(typed, std::vector<std::string>{"Ann"});
  frames(5);
  EXPECT_EQ(typed.size(), 1u);
}

TEST_F(KeyboardTest, AKeyboardClosedOtherwiseDeliversNothing) {
  const std::vector<std::pair<const char*, std::function<void(engine::HeadlessKeyboard::Session&)>>> closes = {
      {"cancelled", [](engine::HeadlessKeyboard::Session& s) { s.cancel(); }},
      {"focus lost", [](engine::HeadlessKeyboard::Session& s) { s.loseFocus(); }},
  };
  Probe& p = addProbe();
  for (const auto& [name, close] : closes) {
    SCOPED_TRACE(name);
    p.OpenKeyboard([&](std::string s) { typed.push_back(std::move(s)); }, "Player");
    // Text is typed before closing so that there is something to deliver by mistake.
    keyboard.last()->type("Ann");
    frames(1);
    close(*keyboard.last());
    frames(3);
    EXPECT_TRUE(typed.empty());
  }
}

TEST_F(KeyboardTest, ReopeningDeliversOnlyTheNewKeyboardsTextOnce) {
  Probe& p = addProbe();
  p.OpenKeyboard([&](std::string s) { typed.push_back("first " + s); }, "a");
  frames(1);
  // The prefixes tell which callback ran. Nothing is typed into the second keyboard, so the
  // confirmed text is the "b" it was opened with.
  p.OpenKeyboard([&](std::string s) { typed.push_back("second " + s); }, "b");  // the first loses focus
  frames(1);
  keyboard.last()->confirm();
  frames(3);
  EXPECT_EQ(typed, std::vector<std::string>{"second b"});
}

TEST_F(KeyboardTest, NoKeyboardNoCall) {
  // Two situations are covered: a keyboard service that reports itself unavailable, then no
  // service in the world at all. In both the request must return quietly and leave no callback
  // behind.
  keyboard.setAvailable(false);
  Probe& p = addProbe();
  p.OpenKeyboard([&](std::string s) { typed.push_back(std::move(s)); }, "Player");
  frames(3);
  world.provide<engine::Keyboard>(nullptr);
  p.OpenKeyboard([&](std::string s) { typed.push_back(std::move(s)); }, "Player");
  frames(3);
  EXPECT_TRUE(typed.empty());
}

}  // namespace
}  // namespace snipdrop::test
