/*
 * Checks what instantiate() builds from a template: the order in which components wake, placement
 * under a parent, inactive nodes, and prefabs nested in other prefabs. Most tests write an outer
 * JSON file, load it through prefab() and compare the copy's tree with the file. Wake order is
 * read from Probe::awakeJournal, which gains a line when a Probe wakes and shows what its fields
 * held at that moment. The nested tests build on the Saw prefab that SetUp writes first.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "AssetsFixture.h"

namespace engine::test {
namespace {

// True when each axis differs by less than 1e-4. World positions and angles go through rotation
// arithmetic and cannot be compared exactly.
bool near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

// Gives the tests a small prefab whose details matter to the nesting tests. Its two Markers show
// how override entries are paired with existing components, and its references in both directions
// show whether a copy stays bound to its own objects.
struct PrefabInstantiateTest : AssetsFixture {
  void SetUp() override {
    // A saw: its root probe points at its own blade; the blade's probe points back at the root.
    files.write("Prefabs/Saw.json", R"({
      "name": "Saw", "tag": "Trap", "position": [1, 2, 3],
      "components": [
        {"type": "Probe", "label": "saw", "speed": 2, "count": 5, "target": {"ref": "Blade"}},
        {"type": "Marker", "id": 7},
        {"type": "Marker", "id": 70}
      ],
      "children": [{"name": "Blade", "components": [{"type": "Probe", "label": "blade", "target": {"ref": ""}}]}]
    })");
  }
};

TEST_F(PrefabInstantiateTest, AwakeRunsInPreOrderWithFieldsAndForwardReferencesAlreadySet) {
  // Root refers to C, the last node of the tree, and A1 refers back up to Root, so the file holds
  // references in both directions.
  files.write("Prefabs/Tree.json", R"({
    "name": "Root",
    "components": [{"type": "Probe", "label": "r", "target": {"ref": "C"}, "peer": {"ref": "A/A1"}}],
    "children": [
      {"name": "A", "components": [{"type": "Probe", "label": "a", "target": {"ref": "C"}}],
       "children": [{"name": "A1", "components": [{"type": "Probe", "label": "a1", "peer": {"ref": ""}}]}]},
      {"name": "C", "components": [{"type": "Probe", "label": "c", "target": {"ref": "A"}}]}
    ]
  })");
  auto p = prefab("Prefabs/Tree");
  ASSERT_TRUE(p) << errors();
  const size_t before = world.objectCount();
  GameObject* root = p->instantiate(world);
  ASSERT_TRUE(root);
  // Four nodes make four objects: Root, A, A1 and C.
  EXPECT_EQ(world.objectCount(), before + 4);
  // A dash stands for a reference that is not set. Root wakes first and already names C and A1, so
  // the whole tree must exist and be bound before the first Awake. A1 comes before C because a
  // node's children wake before its next sibling.
  EXPECT_EQ(Probe::awakeJournal, (std::vector<std::string>{
                                     "Root label=r target=C peer=A1",
                                     "A label=a target=C peer=-",
                                     "A1 label=a1 target=- peer=Root",
                                     "C label=c target=A peer=-",
                                 }));
  EXPECT_EQ(world.rootObjects(), std::vector<GameObject*>{root});
}

TEST_F(PrefabInstantiateTest, CopyUnderAParentKeepsTheTemplatesLocalPlacement) {
  GameObject& parent = world.createObject("Parent");
  // The parent is moved, turned and scaled, so a copy that kept its world placement instead of its
  // local one would show different local values.
  parent.transform().setLocalPosition({10, 0, 0});
  parent.transform().setLocalEulerAngles({0, 90, 0});
  parent.transform().setLocalScale(glm::vec3(2));
  files.write("Prefabs/Placed.json", R"({"position": [1, 0, 0], "rotation": [0, 0, 45], "scale": [1, 3, 1],
                                        "children": [{"name": "Tip", "position": [0, 1, 0]}]})");
  GameObject* copy = prefab("Prefabs/Placed")->instantiate(world, &parent);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->parent(), &parent);
  EXPECT_EQ(copy->transform().localPosition(), glm::vec3(1, 0, 0));
  EXPECT_TRUE(near(copy->transform().localEulerAngles(), {0, 0, 45}));
  EXPECT_EQ(copy->transform().localScale(), glm::vec3(1, 3, 1));
  EXPECT_TRUE(near(copy->transform().position(), parent.transform().transformPoint({1, 0, 0})));
  // Worked by hand: local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about y to (0,
  // 0, -2), then moved by (10, 0, 0) to (10, 0, -2). This keeps the check independent of
  // transformPoint().
  EXPECT_TRUE(near(copy->transform().position(), {10, 0, -2}));
  GameObject* tip = copy->child(0);
  EXPECT_TRUE(near(tip->transform().position(), copy->transform().transformPoint({0, 1, 0})));
  EXPECT_TRUE(copy->activeInHierarchy());
}

TEST_F(PrefabInstantiateTest, InactiveNodesWakeAtTheirFirstActivationWithFieldsSet) {
  files.write("Prefabs/Sleepy.json", R"({
    "name": "Root",
    "children": [{"name": "Off", "active": false,
                  "components": [{"type": "Probe", "label": "late", "target": {"ref": "Other"}}]},
                 {"name": "Other"}]
  })");
  GameObject* root = prefab("Prefabs/Sleepy")->instantiate(world);
  // Off is the only node with a Probe, so an empty journal means that its Awake was held back, not
  // lost.
  EXPECT_TRUE(Probe::awakeJournal.empty());
  GameObject* off = root->child(0);
  EXPECT_FALSE(off->activeInHierarchy());
  off->setActive(true);
  // The target was bound although the node was inactive, and Awake sees it when it finally runs.
  EXPECT_EQ(Probe::awakeJournal, std::vector<std::string>{"Off label=late target=Other peer=-"});
}

TEST_F(PrefabInstantiateTest, CopyUnderAnInactiveParentStaysAsleep) {
  GameObject& parent = world.createObject("Parent");
  parent.setActive(false);
  prefab("Prefabs/Saw")->instantiate(world, &parent);
  EXPECT_TRUE(Probe::awakeJournal.empty());
  parent.setActive(true);
  // Two Probes wake, one on the saw and one on its blade; activating the parent reaches the whole
  // copy.
  EXPECT_EQ(Probe::awakeJournal.size(), 2u);
}

TEST_F(PrefabInstantiateTest, NestedCopyTakesOverridesMergesComponentsAndAppendsChildren) {
  // The first child changes nearly everything an override can change. The second uses the same
  // prefab with no overrides, as a control.
  files.write("Prefabs/Level.json", R"({
    "name": "Level",
    "children": [
      {"prefab": "Prefabs/Saw", "name": "Saw2", "position": [5, 0, 0],
       "components": [
         {"type": "Probe", "speed": 9},
         {"type": "Marker", "id": 8},
         {"type": "Marker", "id": 80},
         {"type": "Marker", "id": 800},
         {"type": "Other"}
       ],
       "children": [{"name": "Extra"}]},
      {"prefab": "Prefabs/Saw"}
    ]
  })");
  auto p = prefab("Prefabs/Level");
  ASSERT_TRUE(p) << errors();
  GameObject* level = p->instantiate(world);
  ASSERT_EQ(level->childCount(), 2u);
  GameObject* saw2 = level->child(0);
  EXPECT_EQ(saw2->name(), "Saw2");
  EXPECT_EQ(saw2->tag(), "Trap") << "what the override leaves out stays the copy's";
  EXPECT_EQ(saw2->transform().localPosition(), glm::vec3(5, 0, 0));
  auto* probe = saw2->getComponent<Probe>();
  EXPECT_FLOAT_EQ(probe->speed, 9.0f) << "merged field";
  EXPECT_EQ(probe->count, 5) << "field kept from the copy";
  EXPECT_EQ(probe->label, "saw");
  std::vector<Marker*> markers;
  saw2->getComponents(markers);
  // Entries pair with existing components by type and then by order: 8 replaces 7, 80 replaces 70,
  // and 800 finds no partner. The result is three Markers, where plain appending would give five.
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0]->id, 8) << "first Marker entry overrides the copy's first Marker";
  EXPECT_EQ(markers[1]->id, 80) << "second entry overrides the copy's second Marker";
  EXPECT_EQ(markers[2]->id, 800) << "a third has nothing left to override and is added";
  EXPECT_TRUE(saw2->getComponent<Other>());
  ASSERT_EQ(saw2->childCount(), 2u);
  // Children from the override go after the copy's own, so Blade keeps index 0.
  EXPECT_EQ(saw2->child(0)->name(), "Blade");
  EXPECT_EQ(saw2->child(1)->name(), "Extra");
  // The copy's own references stay inside it.
  EXPECT_EQ(probe->target.get(), saw2->child(0));
  EXPECT_EQ(saw2->child(0)->getComponent<Probe>()->target.get(), saw2);

  // Saw2's overrides must not leak into the shared Saw template, so this copy still has the speed
  // and position from the file.
  GameObject* plain = level->child(1);
  EXPECT_EQ(plain->name(), "Saw") << "without a name the copy keeps its root's";
  EXPECT_EQ(plain->transform().localPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(plain->getComponent<Probe>()->target.get(), plain->child(0));
  EXPECT_EQ(plain->getComponent<Probe>()->speed, 2.0f);
}

TEST_F(PrefabInstantiateTest, OuterReferencesReachIntoNestedCopiesAndOverridesResolveInTheOuterTemplate) {
  // Paths use the names given in the outer file, Left and Right, not the name Saw of the nested
  // root. They can continue into the nested prefab, as "Left/Blade" does.
  files.write("Prefabs/Rig.json", R"({
    "name": "Rig",
    "components": [{"type": "Probe", "label": "rig",
                    "target": {"ref": "Left/Blade"},
                    "peer": {"ref": "Right/Blade"},
                    "markers": [{"ref": "Left"}, {"ref": "Right", "component": "Marker"}]}],
    "children": [
      {"prefab": "Prefabs/Saw", "name": "Left"},
      {"prefab": "Prefabs/Saw", "name": "Right",
       "components": [{"type": "Probe", "target": {"ref": "Left"}}]}
    ]
  })");
  auto p = prefab("Prefabs/Rig");
  ASSERT_TRUE(p) << errors();
  GameObject* rig = p->instantiate(world);
  GameObject* left = rig->child(0);
  GameObject* right = rig->child(1);
  auto* probe = rig->getComponent<Probe>();
  EXPECT_EQ(probe->target.get(), left->child(0));
  EXPECT_EQ(probe->peer.get(), right->child(0)->getComponent<Probe>());
  ASSERT_EQ(probe->markers.size(), 2u);
  EXPECT_EQ(probe->markers[0].get(), left->getComponent<Marker>());
  EXPECT_EQ(probe->markers[1].get(), right->getComponent<Marker>());
  EXPECT_EQ(right->getComponent<Probe>()->target.get(), left) << "an override's path is relative to the outer root";
  // Left has no override for its target, so it keeps the reference that was resolved inside its
  // own copy.
  EXPECT_EQ(left->getComponent<Probe>()->target.get(), left->child(0));
}

TEST_F(PrefabInstantiateTest, NestedTemplatesNestAgain) {
  files.write("Prefabs/Pair.json", R"({"name": "Pair", "children": [{"prefab": "Prefabs/Saw", "name": "One"},
                                                                 {"prefab": "Prefabs/Saw", "name": "Two"}]})");
  files.write("Prefabs/Quad.json", R"({"name": "Quad",
      "components": [{"type": "Probe", "target": {"ref": "B/Two/Blade"}}],
      "children": [{"prefab": "Prefabs/Pair", "name": "A"}, {"prefab": "Prefabs/Pair", "name": "B"}]})");
  auto p = prefab("Prefabs/Quad");
  ASSERT_TRUE(p) << errors();
  // A Saw has 2 nodes, so a Pair has 1 + 2 * 2 = 5 and the Quad has 1 + 2 * 5 = 11. Nested nodes
  // count as part of the outer template.
  EXPECT_EQ(p->nodeCount(), 1u + 2 * (1 + 2 * 2));
  GameObject* quad = p->instantiate(world);
  GameObject* bTwo = quad->child(1)->child(1);
  EXPECT_EQ(quad->getComponent<Probe>()->target.get(), bTwo->child(0));
  // The same Saw appears four times here, at two levels of nesting, and each copy's target must be
  // its own blade rather than that of another copy.
  for (GameObject* pair : quad->children()) {
    for (GameObject* saw : pair->children()) {
      EXPECT_EQ(saw->getComponent<Probe>()->target.get(), saw->child(0)) << pair->name() << "/" << saw->name();
    }
  }
}

TEST_F(PrefabInstantiateTest, TemplatesAreParsedOnceAndCopiesDoNotRereadTheFile) {
  auto first = prefab("Prefabs/Saw");
  auto second = prefab("Prefabs/Saw");
  // Compares pointers: both calls return the same template object, not two equal ones.
  EXPECT_EQ(first, second);
  // The file on disk is now invalid JSON, so a second read would fail and leave a log line. The
  // checks below would notice either.
  files.write("Prefabs/Saw.json", "{ this is no longer valid");
  GameObject* copy = first->instantiate(world);
  EXPECT_EQ(copy->getComponent<Probe>()->label, "saw");
  EXPECT_EQ(prefab("Prefabs/Saw"), first) << "served from the cache while held";
  EXPECT_TRUE(log.lines().empty()) << errors();
}

}  // namespace
}  // namespace engine::test
