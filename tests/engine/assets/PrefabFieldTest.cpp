/*
 * Checks how the JSON of a prefab file becomes component fields, object references and node
 * properties. A test writes a file into the fixture's asset folder, loads it as a template through
 * prefab(), copies the template into the world with instantiate() and then inspects the live
 * objects. The expectations therefore cover parsing and copying together, including what happens
 * to keys that the file leaves out.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "AssetsFixture.h"

namespace engine::test {
namespace {

using PrefabFieldTest = AssetsFixture;

TEST_F(PrefabFieldTest, ReadsEveryKindOfValue) {
  // The fractions 2.5, 0.125, 0.25 and 0.5 are exact in binary, so the vectors and lists below can
  // be compared with plain equality.
  files.write("Prefabs/All.json", R"({
    "name": "All",
    "components": [{
      "type": "Probe",
      "speed": 2.5, "count": -7, "flag": true, "precise": 0.125, "small": 255, "label": "hello",
      "v2": [1, 2], "v3": [1, 2, 3], "colour": [0.5, 0.25, 1], "turn": [0, 90, 0],
      "mode": "PingPong", "modes": ["Loop", "Idle"],
      "weights": [1, 2.5], "points": [[0, 0, 0], [1, 2, 3]], "names": ["a", "b"],
      "grid": [[1, 2], [], [3]], "bits": [true, false, true]
    }, {"type": "Marker", "id": 4.0}]
  })");
  auto p = prefab("Prefabs/All");
  ASSERT_TRUE(p) << errors();
  GameObject* root = p->instantiate(world);
  auto* c = root->getComponent<Probe>();
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->speed, 2.5f);
  EXPECT_EQ(c->count, -7);
  EXPECT_TRUE(c->flag);
  EXPECT_DOUBLE_EQ(c->precise, 0.125);
  EXPECT_EQ(c->small, 255);
  EXPECT_EQ(c->label, "hello");
  EXPECT_EQ(c->v2, glm::vec2(1, 2));
  EXPECT_EQ(c->v3, glm::vec3(1, 2, 3));
  EXPECT_EQ(c->colour, glm::vec4(0.5f, 0.25f, 1, 1)) << "a colour without alpha is opaque";
  // The rotation is judged by what it does to a vector, because a quaternion and its negation are
  // the same turn. Turning +z by 90 degrees about y gives +x, and the tolerance absorbs the
  // rounding of the sine and cosine.
  const glm::vec3 turned = c->turn * glm::vec3(0, 0, 1);
  EXPECT_TRUE(glm::all(glm::epsilonEqual(turned, glm::vec3(1, 0, 0), 1e-5f))) << "90 degrees about y";
  EXPECT_EQ(c->mode, Mode::PingPong);
  EXPECT_EQ(c->modes, (std::vector<Mode>{Mode::Loop, Mode::Idle}));
  EXPECT_EQ(c->weights, (std::vector<float>{1, 2.5f}));
  EXPECT_EQ(c->points, (std::vector<glm::vec3>{{0, 0, 0}, {1, 2, 3}}));
  EXPECT_EQ(c->names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c->grid, (std::vector<std::vector<int>>{{1, 2}, {}, {3}}));
  EXPECT_EQ(c->bits, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(root->getComponent<Marker>()->id, 4) << "an integral float reads as an integer";
  EXPECT_EQ(c->typeName(), "Probe");
}

TEST_F(PrefabFieldTest, FieldsLeftOutKeepTheComponentsOwnDefaults) {
  files.write("Prefabs/Few.json", R"({"components": [{"type": "Probe", "count": 3}]})");
  GameObject* root = prefab("Prefabs/Few")->instantiate(world);
  auto* c = root->getComponent<Probe>();
  EXPECT_EQ(c->count, 3);
  EXPECT_EQ(c->speed, 0.0f);
  EXPECT_EQ(c->label, "");
  EXPECT_FALSE(c->target);
  EXPECT_EQ(root->name(), "Few") << "a root without a name takes the file's";
}

TEST_F(PrefabFieldTest, ReferencesResolveToObjectsAndComponentsOfTheCopy) {
  // A ref is a slash-separated path that starts below the root, so "B/Deep" goes from Root to B to
  // Deep. A refers to B although B comes later in the file, so a reference cannot be resolved
  // while its own node is being read.
  files.write("Prefabs/Refs.json", R"({
    "name": "Root",
    "components": [{"type": "Marker", "id": 1}],
    "children": [
      {"name": "A", "components": [
        {"type": "Probe", "label": "a",
         "target": {"ref": "B/Deep"},
         "peer": {"ref": "B"},
         "marker": {"ref": ""},
         "anyBehaviour": {"ref": "B", "component": "Probe"},
         "targets": [{"ref": ""}, null, {"ref": "A"}],
         "markers": [{"ref": "B/Deep"}, {"ref": "B/Deep", "component": "Marker"}]}]},
      {"name": "B", "components": [{"type": "Probe", "label": "b", "target": null}],
       "children": [{"name": "Deep", "components": [{"type": "Marker", "id": 2}, {"type": "Marker", "id": 3}]}]}
    ]
  })");
  auto p = prefab("Prefabs/Refs");
  ASSERT_TRUE(p) << errors();
  GameObject* root = p->instantiate(world);
  GameObject* a = find(root, "A");
  GameObject* b = find(root, "B");
  GameObject* deep = find(root, "Deep");
  auto* pa = a->getComponent<Probe>();
  EXPECT_EQ(pa->target.get(), deep);
  EXPECT_EQ(pa->peer.get(), b->getComponent<Probe>());
  EXPECT_EQ(pa->marker.get(), root->getComponent<Marker>()) << "\"\" is the root";
  EXPECT_EQ(pa->anyBehaviour.get(), b->getComponent<Probe>()) << "a base-type field takes a named subtype";
  // The null entry keeps its slot: three entries in the file give three in the vector, and the
  // entry for A stays at index 2.
  ASSERT_EQ(pa->targets.size(), 3u);
  EXPECT_EQ(pa->targets[0].get(), root);
  EXPECT_FALSE(pa->targets[1]);
  EXPECT_EQ(pa->targets[2].get(), a);
  ASSERT_EQ(pa->markers.size(), 2u);
  // Deep carries Markers 2 and 3. Naming the component type in the reference picks the same one as
  // leaving it to the field's type.
  EXPECT_EQ(pa->markers[0]->id, 2) << "the first component of the field's type";
  EXPECT_EQ(pa->markers[1]->id, 2);
  EXPECT_FALSE(b->getComponent<Probe>()->target);

  // A second copy refers to its own objects, not the first copy's.
  GameObject* again = p->instantiate(world);
  EXPECT_EQ(find(again, "A")->getComponent<Probe>()->target.get(), find(again, "Deep"));
  // The first copy goes away while the second is still in use. A peer that had been bound to the
  // first copy's B would now point at a destroyed object.
  world.destroyImmediate(*root);
  EXPECT_TRUE(find(again, "A")->getComponent<Probe>()->peer);
}

TEST_F(PrefabFieldTest, DuplicateSiblingNamesResolveToTheFirst) {
  // The twins share a name, so only their tags can show which one the path "T" found. The
  // components key stands after children here, unlike in the other files.
  files.write("Prefabs/Twins.json", R"({
    "children": [{"name": "T", "tag": "first"}, {"name": "T", "tag": "second"}],
    "components": [{"type": "Probe", "target": {"ref": "T"}}]
  })");
  GameObject* root = prefab("Prefabs/Twins")->instantiate(world);
  EXPECT_EQ(root->getComponent<Probe>()->target->tag(), "first");
}

TEST_F(PrefabFieldTest, DisabledComponentsAndNodeKeysAreApplied) {
  // A single number for scale applies to all three axes, so 2 becomes (2, 2, 2), while the child
  // gives one number per axis.
  files.write("Prefabs/Node.json", R"({
    "name": "N", "tag": "Trap", "position": [1, 2, 3], "rotation": [0, 0, 90], "scale": 2,
    "components": [{"type": "Probe", "enabled": false}],
    "children": [{"name": "Off", "active": false, "scale": [1, 2, 3]}]
  })");
  GameObject* n = prefab("Prefabs/Node")->instantiate(world);
  EXPECT_EQ(n->tag(), "Trap");
  EXPECT_EQ(n->transform().localPosition(), glm::vec3(1, 2, 3));
  // Angles are in degrees and are compared with a tolerance, while position and scale must come
  // back exactly.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(n->transform().localEulerAngles(), glm::vec3(0, 0, 90), 1e-3f)));
  EXPECT_EQ(n->transform().localScale(), glm::vec3(2));
  EXPECT_FALSE(n->getComponent<Probe>()->enabled());
  GameObject* off = n->child(0);
  EXPECT_FALSE(off->activeSelf());
  EXPECT_EQ(off->transform().localScale(), glm::vec3(1, 2, 3));
  EXPECT_EQ(off->tag(), "Untagged");
}

}  // namespace
}  // namespace engine::test
