/*
 * Feeds broken prefab files to the resource folder and checks that each load gives null and logs a
 * single error that says where the fault is. SetUp writes the helper prefabs that some cases nest;
 * the table then supplies one faulty text at a time, written to the same path, loaded, and
 * compared with the fragments its error line must contain. The cases cover syntax, node keys,
 * component fields, references, nesting and size limits. A second test shows that a failed load
 * does not stick once the file is corrected.
 */
#include <gtest/gtest.h>

#include "AssetsFixture.h"

namespace engine::test {
namespace {

// The expected half of a table row; the faulty JSON is the other half of the pair. The fragments
// are searched for separately, so their order in the error line does not matter.
struct BadPrefab {
  const char* what;
  std::vector<const char*> mustMention;  // fragments of the one error line
};

// A root "Root" with children B (a Marker and an Other) and B/C; `extra` goes into a Probe on B.
std::string withProbe(const std::string& extra) {
  // The extra text is pasted in as raw JSON members after a comma, so it must hold at least one
  // complete member: "speed": 3 gives {"type": "Probe", "speed": 3}. C has no components, which
  // the cases about references to a missing component rely on.
  return R"({"name": "Root", "children": [{"name": "B", "components": [{"type": "Marker"}, {"type": "Other"},
            {"type": "Probe", )" +
         extra + R"(}], "children": [{"name": "C"}]}]})";
}

struct PrefabErrorTest : AssetsFixture {
  void SetUp() override {
    // A valid prefab, so that the override case fails on the outer file's own "speed" and not on
    // the nested one.
    files.write("Prefabs/Good.json", R"({"name": "Good", "components": [{"type": "Probe", "speed": 1}]})");
    // Its count is a string where an integer is expected. The error must lead from the outer
    // object through this file to 'Broken/Part'.
    files.write("Prefabs/Broken.json",
                R"({"name": "Broken", "children": [{"name": "Part", "components": [{"type": "Probe", "count": "x"}]}]})");
    // Names itself as a child, so without a check for cycles loading it would recurse without end.
    files.write("Prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "Prefabs/Loop"}]})");
    // A cycle through two files, which comparing a prefab with its direct parent would miss. The
    // error has to show the chain from PingA to PingB.
    files.write("Prefabs/PingA.json", R"({"children": [{"prefab": "Prefabs/PingB"}]})");
    files.write("Prefabs/PingB.json", R"({"children": [{"prefab": "Prefabs/PingA"}]})");
    // The "roots" key makes this a scene, which may not be nested as an object.
    files.write("Scenes/Level.json", R"({"roots": [{"name": "A"}]})");
    // One hundred children, harmless alone. A hundred copies bring 10000 children, and the objects
    // that hold them push the total over the limit of 10000, so the count has to run across nested
    // files and not per file.
    files.write("Prefabs/Wide.json", R"({"children": [)" + repeat(R"({"name": "x"})", 100) + "]}");
    // 60000 values stay under the limit of 65536 for one array, so this file breaks no limit by
    // itself. Seventeen copies hold 1020000 values, over the total of 1000000; sixteen would hold
    // 960000 and pass.
    files.write("Prefabs/Heavy.json", R"({"components": [{"type": "Probe", "weights": [)" + repeat("0", 60000) + "]}]}");
  }

  // Joins n copies with commas and none before the first, ready to stand between array brackets:
  // repeat("0", 3) gives 0,0,0.
  static std::string repeat(const std::string& item, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out;
  }
};

TEST_F(PrefabErrorTest, EachBadTemplateLoadsAsNullWithOneErrorNamingFileObjectAndField) {
  // The 70 arrays exceed the depth limit of 64 by themselves, whatever nesting withProbe adds
  // around them.
  const std::string deep = "{\"ref\": " + std::string(70, '[') + std::string(70, ']') + "}";
  // Object paths in the errors join names from the outermost object down, so a bad key on C reads
  // 'Root/B/C'; a child that is not an object shows as '?'. A nested copy without its own name
  // goes by its template's, as in 'Root/Good'. References are paths from the root, so "B/C" in the
  // Probe on B means Root/B/C. Array positions count from zero: in [[1, 2], [true]] the bad
  // element is 'grid[1][0]'. Several size cases sit one past their limit, such as 65537 elements
  // against 65536 or 1025 characters against 1024.
  const std::vector<std::pair<BadPrefab, std::string>> cases = {
      {{"syntax error", {"Prefabs/Bad.json", "line 2"}}, "{\"name\": \"Root\",\n  \"children\": [ }"},
      {{"not an object", {"Prefabs/Bad.json", "must be an object"}}, "[1, 2]"},
      {{"too deep", {"Prefabs/Bad.json", "deeper than 64"}}, withProbe("\"target\": " + deep)},
      {{"unknown node key", {"object 'Root/B/C'", "unknown key 'nmae'"}},
       R"({"name": "Root", "children": [{"name": "B", "children": [{"name": "C", "nmae": "x"}]}]})"},
      {{"bad position", {"object 'Root'", "key 'position'"}}, R"({"name": "Root", "position": [1, 2]})"},
      {{"bad rotation", {"object 'Root'", "key 'rotation'"}}, R"({"name": "Root", "rotation": "up"})"},
      {{"bad scale", {"object 'Root'", "key 'scale'"}}, R"({"name": "Root", "scale": [1, 2, "3"]})"},
      {{"bad active", {"object 'Root'", "key 'active'"}}, R"({"name": "Root", "active": 1})"},
      {{"bad name", {"key 'name'"}}, R"({"name": 5})"},
      {{"children not an array", {"object 'Root'", "key 'children'"}},
       R"({"name": "Root", "children": {"name": "x"}})"},
      {{"child not an object", {"object 'Root/?'", "JSON object"}}, R"({"name": "Root", "children": [3]})"},
      {{"component without type", {"object 'Root'", "\"type\""}},
       R"({"name": "Root", "components": [{"speed": 1}]})"},
      {{"unknown component type", {"object 'Root/B'", "unknown component type 'Nope'"}},
       R"({"name": "Root", "children": [{"name": "B", "components": [{"type": "Nope"}]}]})"},
      {{"bad enabled", {"object 'Root'", "component 'Probe'", "'enabled'"}},
       R"({"name": "Root", "components": [{"type": "Probe", "enabled": "yes"}]})"},
      {{"unknown field", {"object 'Root/B'", "component 'Probe'", "field 'sped'", "unknown field"}},
       withProbe("\"sped\": 1")},
      {{"unknown field on a type without fields", {"component 'Other'", "field 'x'"}},
       R"({"name": "Root", "components": [{"type": "Other", "x": 1}]})"},
      {{"number expected", {"object 'Root/B'", "field 'speed'", "expected a number"}},
       withProbe("\"speed\": \"fast\"")},
      {{"integer expected", {"field 'count'", "expected an integer"}}, withProbe("\"count\": 1.5")},
      {{"integer out of range", {"field 'small'", "out of range"}}, withProbe("\"small\": 300")},
      {{"negative into unsigned", {"field 'small'", "out of range"}}, withProbe("\"small\": -1")},
      {{"bool expected", {"field 'flag'", "true or false"}}, withProbe("\"flag\": 0")},
      {{"string expected", {"field 'label'", "expected a string"}}, withProbe("\"label\": 3")},
      {{"vector length", {"field 'v3'", "3 numbers"}}, withProbe("\"v3\": [1, 2]")},
      {{"colour length", {"field 'colour'", "3 or 4 numbers"}}, withProbe("\"colour\": [1, 2]")},
      {{"euler angles", {"field 'turn'", "3 numbers"}}, withProbe("\"turn\": [0, 0, 0, 1]")},
      {{"enum name", {"field 'mode'", "one of Idle, Loop, PingPong"}}, withProbe("\"mode\": \"Sideways\"")},
      {{"enum array element", {"field 'modes[1]'"}}, withProbe("\"modes\": [\"Loop\", 3]")},
      {{"array expected", {"field 'weights'", "expected an array"}}, withProbe("\"weights\": 1")},
      {{"array element", {"field 'points[1]'", "3 numbers"}},
       withProbe("\"points\": [[0, 0, 0], [1, \"x\", 2]]")},
      {{"nested array element", {"field 'grid[1][0]'"}}, withProbe("\"grid\": [[1, 2], [true]]")},
      {{"reference not an object", {"field 'target'", "expected a reference"}},
       withProbe("\"target\": \"C\"")},
      {{"reference with a stray key", {"field 'target'", "expected a reference"}},
       withProbe("\"target\": {\"ref\": \"B\", \"component\": \"Marker\"}")},
      {{"dangling reference", {"object 'Root/B'", "field 'target'", "no child named 'Nowhere'"}},
       withProbe("\"target\": {\"ref\": \"Nowhere\"}")},
      {{"dangling nested path", {"field 'target'", "'Gone'", "under 'B/C'"}},
       withProbe("\"target\": {\"ref\": \"B/C/Gone\"}")},
      {{"dangling reference in an array", {"field 'targets[1]'", "no child named 'X'"}},
       withProbe("\"targets\": [{\"ref\": \"B\"}, {\"ref\": \"X\"}]")},
      {{"no component of the field's type", {"field 'peer'", "no Probe component on 'Root/B/C'"}},
       withProbe("\"peer\": {\"ref\": \"B/C\"}")},
      {{"named component absent", {"field 'marker'", "no component 'Probe' on 'Root/B/C'"}},
       withProbe("\"marker\": {\"ref\": \"B/C\", \"component\": \"Probe\"}")},
      {{"named component of another type", {"field 'marker'", "component 'Other' on 'Root/B' is not a Marker"}},
       withProbe("\"marker\": {\"ref\": \"B\", \"component\": \"Other\"}")},
      {{"component reference array", {"field 'markers[0]'", "no Marker component"}},
       withProbe("\"markers\": [{\"ref\": \"B/C\"}]")},
      {{"missing nested prefab", {"object 'Root/X'", "prefab 'Prefabs/Missing': not found"}},
       R"({"name": "Root", "children": [{"name": "X", "prefab": "Prefabs/Missing"}]})"},
      {{"broken nested prefab",
        {"Prefabs/Bad.json", "object 'Root/Saw'", "Prefabs/Broken.json", "object 'Broken/Part'", "field 'count'"}},
       R"({"name": "Root", "children": [{"name": "Saw", "prefab": "Prefabs/Broken"}]})"},
      {{"escaping nested prefab path", {"object 'Root/X'", "refused"}},
       R"({"name": "Root", "children": [{"name": "X", "prefab": "../outside"}]})"},
      {{"scene nested as an object", {"object 'Root/Level'", "prefab 'Scenes/Level'", "is a scene"}},
       R"({"name": "Root", "children": [{"prefab": "Scenes/Level"}]})"},
      {{"prefab includes itself", {"object 'Root/Loop'", "Prefabs/Loop.json", "contains itself"}},
       R"({"name": "Root", "children": [{"prefab": "Prefabs/Loop"}]})"},
      {{"two prefabs include each other", {"contains itself", "Prefabs/PingA.json -> Prefabs/PingB.json"}},
       R"({"children": [{"prefab": "Prefabs/PingA"}]})"},
      {{"bad override on a nested copy", {"object 'Root/Good'", "component 'Probe'", "field 'speed'"}},
       R"({"name": "Root", "children": [{"prefab": "Prefabs/Good", "components": [{"type": "Probe", "speed": []}]}]})"},
      {{"scene key beside roots", {"Prefabs/Bad.json", "'children'"}},
       R"({"roots": [], "children": []})"},
      {{"reference to a scene's container", {"object 'A'", "field 'target'", "scene's container"}},
       R"({"roots": [{"name": "A", "components": [{"type": "Probe", "target": {"ref": ""}}]}]})"},
      // Limits: nothing read from a file may make the game allocate without bound.
      {{"number beyond a float", {"field 'speed'", "out of range"}}, withProbe("\"speed\": 1e39")},
      {{"number too large to hold", {"JSON", "overflow"}}, withProbe("\"precise\": 1e999")},
      {{"vector beyond a float", {"field 'v3'", "within a float's range"}}, withProbe("\"v3\": [0, 1e39, 0]")},
      {{"position beyond a float", {"object 'Root'", "key 'position'"}}, R"({"name": "Root", "position": [0, 1e39, 0]})"},
      {{"scale beyond a float", {"object 'Root'", "key 'scale'"}}, R"({"name": "Root", "scale": -1e39})"},
      {{"below a field's range", {"field 'ranged'", "0 is out of range [1, 100]"}}, withProbe("\"ranged\": 0")},
      {{"above a field's range", {"field 'ranged'", "2000000000 is out of range [1, 100]"}},
       withProbe("\"ranged\": 2000000000")},
      {{"float above a field's range", {"field 'fraction'", "1.5 is out of range [0, 1]"}},
       withProbe("\"fraction\": 1.5")},
      {{"array over the limit", {"field 'weights'", "65537 elements is over the limit of 65536"}},
       withProbe("\"weights\": [" + repeat("0", 65537) + "]")},
      {{"string over the limit", {"field 'label'", "over the limit of 65536"}},
       withProbe("\"label\": \"" + std::string(65537, 'x') + "\"")},
      {{"name over the limit", {"key 'name'", "over the limit of 1024"}},
       R"({"name": "Root", "children": [{"name": ")" + std::string(1025, 'n') + R"("}]})"},
      {{"tag over the limit", {"key 'tag'", "over the limit of 1024"}}, R"({"tag": ")" + std::string(1025, 't') + R"("})"},
      {{"too many objects", {"more than 10000 objects"}}, R"({"children": [)" + repeat("{}", 10001) + "]}"},
      {{"nested copies multiplying objects", {"more than 10000 objects"}},
       R"({"children": [)" + repeat(R"({"prefab": "Prefabs/Wide"})", 100) + "]}"},
      {{"nested copies multiplying values", {"more than 1000000 field values"}},
       R"({"children": [)" + repeat(R"({"prefab": "Prefabs/Heavy"})", 17) + "]}"},
      {{"too many components", {"more than 40000 components"}},
       R"({"components": [)" + repeat(R"({"type": "Other"})", 40001) + "]}"},
      {{"a string that is not UTF-8", {"JSON parse error", "ill-formed UTF-8"}},
       withProbe("\"speed\": \"\xff\xfe\"")},
  };
  for (const auto& [c, json] : cases) {
    SCOPED_TRACE(c.what);
    // The log is shared by the whole loop; without clearing it, errors of earlier cases would
    // break the count of one below.
    log.clear();
    // No case holds on to a template, so helpers loaded by an earlier case can be let go here and
    // do not carry over into the next.
    resources->unloadUnused();
    // Each case overwrites the same file, so a load that reused an earlier result for this path
    // would report the wrong fault.
    files.write("Prefabs/Bad.json", json);
    EXPECT_FALSE(prefab("Prefabs/Bad"));
    // Exactly one error, even when the fault lies in a nested prefab: the nested failure has to be
    // folded into the outer message and not logged again. An ASSERT, because the next statement
    // takes the first line of the log.
    ASSERT_EQ(log.count(LogLevel::Error), 1u) << errors();
    // Takes the first line of any level, so a case must log nothing ahead of its error.
    const std::string line = log.lines().front().text;
    // The file that was asked for has to be named in each case, also when the fault sits in a
    // prefab nested inside it.
    EXPECT_NE(line.find("Prefabs/Bad.json"), std::string::npos) << line;
    for (const char* fragment : c.mustMention) EXPECT_NE(line.find(fragment), std::string::npos) << line;
  }
  // The world is shared by all the cases, so one check after the loop catches an object left
  // behind by any of them.
  EXPECT_EQ(world.objectCount(), 0u) << "a broken template never instantiates anything";
}

TEST_F(PrefabErrorTest, ABrokenTemplateLoadsAgainOnceFixed) {
  files.write("Prefabs/Bad.json", withProbe("\"speed\": \"fast\""));
  EXPECT_FALSE(prefab("Prefabs/Bad"));
  // Same path, with nothing unloaded in between: the load below succeeds only if the failed one
  // was not remembered.
  files.write("Prefabs/Bad.json", withProbe("\"speed\": 3"));
  auto fixed = prefab("Prefabs/Bad");
  // Stops the test on null, since the next line dereferences the result.
  ASSERT_TRUE(fixed);
  // The three nodes are Root, B and C; the components on B do not count as nodes.
  EXPECT_EQ(fixed->nodeCount(), 3u);
}

}  // namespace
}  // namespace engine::test
