/*
 * Turns a parsed prefab document into a flat list of nodes with checked components and field
 * slots. buildNode walks the tree, appends nodes in pre-order, splices in nested templates and
 * queues component entries; placeComponents then binds each entry to a component, and
 * compileFields turns its keys into slots. The order matters: a field may refer to an object or
 * component that appears later in the document, and findObject and findComponent answer such
 * references from the finished lists. The passes share the member vectors, which run parallel by
 * node index, and stop at the first error.
 */
#include "engine/assets/PrefabCompiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentLimits.h"
#include "engine/assets/JsonText.h"
#include "engine/assets/TypeName.h"

namespace engine {

using nlohmann::json;

namespace {

// The keys an object may have. readNodeKeys fails on others, so a misspelled key is reported
// instead of being ignored.
constexpr std::array<const char*, 9> kNodeKeys = {"name",  "tag",        "active",   "position", "rotation",
                                                   "scale", "components", "children", "prefab"};

bool isNodeKey(const std::string& key) {
  return std::any_of(kNodeKeys.begin(), kNodeKeys.end(), [&](const char* k) { return key == k; });
}

std::string describe(const json& j) { return describeJson(j); }

// Range is checked as a double so that the later conversion to float cannot overflow: 1e39 is
// refused, as a float ends near 3.4e38.
bool isFloat(const json& j) {
  return j.is_number() && std::isfinite(j.get<double>()) &&
         std::fabs(j.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

// On failure `out` may be partly written: [1, 2, "x"] sets two elements before returning false.
// Callers give up the compile then, so the half-set vector is not used.
bool readVec3(const json& j, glm::vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (!isFloat(j[i])) return false;
    out[static_cast<glm::length_t>(i)] = j[i].get<float>();
  }
  return true;
}

}  // namespace

PrefabCompiler::PrefabCompiler(const ComponentRegistry& registry, NestedLoader nested)
    : registry_(registry), nested_(std::move(nested)) {}

// Returns false so that callers can write `return fail(...)`. The first error is kept and later
// ones are dropped. A `node` of 0 or more needs its entry in paths_ already; -1 gives a message
// without an object path.
bool PrefabCompiler::fail(int node, const std::string& what) {
  if (error_.empty()) {
    error_ = node >= 0 ? "object '" + paths_[static_cast<size_t>(node)] + "': " + what : what;
  }
  return false;
}

// Only the error is reset here, while nodes, entries and totals are not, so a compiler object
// takes one document. Entries point into `doc`, which must stay unchanged until this returns.
std::shared_ptr<Prefab> PrefabCompiler::compile(const json& doc, const std::string& label,
                                                const std::string& defaultName, std::string& error) {
  error_.clear();
  bool ok = true;
  if (!doc.is_object()) {
    ok = fail(-1, "the document must be an object, got " + describe(doc));
  } else if (auto roots = doc.find("roots"); roots != doc.end()) {
    // Scene form: {"name": ..., "roots": [nodes]}; the root is only their container.
    scene_ = true;
    // The container becomes node 0 with an empty path, so its roots are reported as "Saw" and not
    // under a container name. nodes_, paths_ and copiedComponents_ each get an entry, which keeps
    // their indices in step.
    nodes_.emplace_back();
    nodes_[0].name = defaultName;
    paths_.emplace_back();
    copiedComponents_.push_back(0);
    for (auto it = doc.begin(); ok && it != doc.end(); ++it) {
      if (it.key() == "name" && it->is_string()) {
        nodes_[0].name = it->get<std::string>();
      } else if (it.key() != "roots") {
        ok = fail(-1, "a scene holds only \"name\" and \"roots\", not '" + it.key() + "'");
      }
    }
    if (ok && !roots->is_array()) ok = fail(-1, "key 'roots': expected an array of objects, got " + describe(*roots));
    if (ok) {
      for (const json& r : *roots) {
        if (!(ok = buildNode(r, 0, "", "GameObject"))) break;
      }
    }
  } else {
    ok = buildNode(doc, -1, "", defaultName);
  }
  if (ok) {
    // Node 0 has no parent, so the loop starts at 1. Indices rise in pre-order, so siblings keep
    // document order: parents -1, 0, 1, 0 give node 0 the children 1 and 3. findObject depends on
    // these lists.
    children_.assign(nodes_.size(), {});
    for (size_t i = 1; i < nodes_.size(); ++i) children_[static_cast<size_t>(nodes_[i].parent)].push_back(static_cast<int>(i));
    merged_.resize(nodes_.size());
    // One flag for each component that came with a copy. Nodes written out in this document get
    // none, so their entries add components and do not merge.
    for (size_t i = 0; i < nodes_.size(); ++i) merged_[i].assign(static_cast<size_t>(copiedComponents_[i]), false);
    ok = placeComponents();
  }
  // Starts only after all components are placed, because a field may refer to a component whose
  // entry comes later.
  for (size_t e = 0; ok && e < entries_.size(); ++e) ok = compileFields(entries_[e]);
  if (!ok) {
    error = error_;
    return nullptr;
  }
  // Worked out last, since an override may have given a copied component its first slot with a
  // value.
  for (PrefabNode& node : nodes_) {
    for (PrefabComponent& c : node.components) {
      c.hasValues = std::any_of(c.slots.begin(), c.slots.end(), [](const FieldSlot& s) { return bool(s.apply); });
    }
  }
  return std::make_shared<Prefab>(label, std::move(nodes_), scene_);
}

// Callers pass the parent as `node`, because the new object has no path yet when the room is
// checked.
bool PrefabCompiler::roomForObjects(int node, size_t count) {
  if (nodes_.size() + count <= content_limits::kMaxObjects) return true;
  return fail(node, "the template holds more than " + std::to_string(content_limits::kMaxObjects) +
                        " objects, nested copies included");
}

// Appends `j` and its subtree to nodes_, so the new node's index is the size before it is added.
// Nodes are reached by index throughout, because nested calls grow the vector and may move its
// elements.
bool PrefabCompiler::buildNode(const json& j, int parent, const std::string& parentPath,
                               const std::string& defaultName) {
  const int index = static_cast<int>(nodes_.size());
  const auto childPath = [&](const std::string& name) { return parentPath.empty() ? name : parentPath + "/" + name; };
  // For failures before the name is known: adds a placeholder path so that fail() has an entry at
  // `index`.
  const auto failHere = [&](const std::string& what) {
    paths_.push_back(childPath("?"));
    nodes_.emplace_back();
    return fail(index, what);
  };
  if (!roomForObjects(parent, 1)) return false;
  if (!j.is_object()) return failHere("an object must be a JSON object, got " + describe(j));
  // Lengths are checked before the name goes into paths and messages. Values that are not strings
  // pass here and are refused by readNodeKeys.
  for (const char* key : {"name", "tag"}) {
    if (auto it = j.find(key); it != j.end() && it->is_string() &&
                               it->get_ref<const std::string&>().size() > content_limits::kMaxNameBytes) {
      return failHere(std::string("key '") + key + "': a " + key + " of " +
                      std::to_string(it->get_ref<const std::string&>().size()) + " bytes is over the limit of " +
                      std::to_string(content_limits::kMaxNameBytes));
    }
  }
  std::string name = defaultName;
  if (auto it = j.find("name"); it != j.end() && it->is_string()) name = it->get<std::string>();

  bool fromCopy = false;
  if (auto it = j.find("prefab"); it != j.end()) {
    if (it->is_string() && j.find("name") == j.end()) {
      // Until the copy is loaded (and for errors when it cannot be), it goes by its file's stem.
      const std::string& p = it->get_ref<const std::string&>();
      // "Prefabs/Saw" gives "Saw". Without a slash, rfind returns npos, and adding 1 wraps to 0,
      // which keeps the whole path.
      name = p.substr(p.rfind('/') + 1);
    }
    if (!it->is_string()) {
      paths_.push_back(childPath(name));
      nodes_.emplace_back();
      return fail(index, "key 'prefab': expected a resource path, got " + describe(*it));
    }
    std::string nestedError;
    std::shared_ptr<const Prefab> inner = nested_(it->get<std::string>(), nestedError);
    if (!inner || inner->isScene()) {
      paths_.push_back(childPath(name));
      nodes_.emplace_back();
      return fail(index, "prefab '" + it->get<std::string>() + "': " +
                             (inner ? std::string("is a scene, not an object template") : nestedError));
    }
    // The whole copy is counted before any of its nodes is added, so a template that is too large
    // is refused without being copied.
    if (!roomForObjects(parent, inner->nodeCount())) return false;
    components_ += inner->componentCount();
    values_ += inner->valueCount();
    const auto over = [&](size_t limit, const char* what) {
      paths_.push_back(childPath(name));
      nodes_.emplace_back();
      return fail(index, "prefab '" + it->get<std::string>() + "': the template would hold more than " +
                             std::to_string(limit) + " " + what + ", nested copies included");
    };
    if (components_ > content_limits::kMaxComponents) return over(content_limits::kMaxComponents, "components");
    if (values_ > content_limits::kMaxValues) return over(content_limits::kMaxValues, "field values");
    // The copy's nodes keep their pre-order; their references are relative to its root, which
    // now sits at `index`, so every value it compiled is shifted by that base.
    if (j.find("name") == j.end()) name = inner->rootName();
    for (const PrefabNode& source : inner->nodes()) {
      PrefabNode n = source;
      // With the copy's root at index 5, an inner parent of 2 becomes 7, and the inner root's -1
      // becomes `parent`. Slot bases add up over levels: one already shifted by 3 inside the
      // nested template ends at 8.
      n.parent = n.parent < 0 ? parent : n.parent + index;
      for (PrefabComponent& c : n.components) {
        for (FieldSlot& s : c.slots) s.base += index;
      }
      // Records how many components the copy brought, before this document's own entries are
      // placed behind them.
      copiedComponents_.push_back(static_cast<int>(n.components.size()));
      paths_.emplace_back();
      nodes_.push_back(std::move(n));
    }
    fromCopy = true;
  } else {
    nodes_.emplace_back();
    nodes_.back().parent = parent;
    copiedComponents_.push_back(0);
    paths_.emplace_back();
  }
  nodes_[static_cast<size_t>(index)].name = name;
  const std::string path = childPath(name);
  paths_[static_cast<size_t>(index)] = path;
  if (fromCopy) {
    // Paths of the copy's inner nodes, for errors about references into them.
    for (size_t i = static_cast<size_t>(index) + 1; i < nodes_.size(); ++i) {
      // Parents precede their children, so the parent's path is already filled in. Children from
      // this document are not added yet, so everything after `index` belongs to the copy.
      paths_[i] = paths_[static_cast<size_t>(nodes_[i].parent)] + "/" + nodes_[i].name;
    }
  }
  // Runs after the copy is in place: keys given here override the copied root, and absent keys
  // leave the nested template's values.
  if (!readNodeKeys(j, index)) return false;

  if (auto it = j.find("components"); it != j.end()) {
    if (!it->is_array()) return fail(index, "key 'components': expected an array, got " + describe(*it));
    for (const json& c : *it) {
      if (!c.is_object()) return fail(index, "key 'components': expected objects, got " + describe(c));
      auto type = c.find("type");
      if (type == c.end() || !type->is_string()) {
        return fail(index, "a component needs a \"type\" name, got " + describe(c));
      }
      // Counted before it is known whether the entry adds a component or overrides a copied one.
      if (++components_ > content_limits::kMaxComponents) {
        return fail(index, "the template holds more than " + std::to_string(content_limits::kMaxComponents) +
                               " components, nested copies included");
      }
      // Only queued here: the entry is matched to a component once the whole tree exists.
      entries_.push_back(Entry{index, &c});
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) return fail(index, "key 'children': expected an array, got " + describe(*it));
    for (const json& c : *it) {
      // These land after the nodes of a nested copy, so they follow the copy's own children as
      // later siblings.
      if (!buildNode(c, index, path, "GameObject")) return false;
    }
  }
  return true;
}

bool PrefabCompiler::readNodeKeys(const json& j, int index) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!isNodeKey(it.key())) return fail(index, "unknown key '" + it.key() + "'");
  }
  // The reference stays valid because nothing in this method adds nodes.
  PrefabNode& node = nodes_[static_cast<size_t>(index)];
  // Only the type is checked, as buildNode has already taken the value.
  if (auto it = j.find("name"); it != j.end() && !it->is_string()) {
    return fail(index, "key 'name': expected a string, got " + describe(*it));
  }
  if (auto it = j.find("tag"); it != j.end()) {
    if (!it->is_string()) return fail(index, "key 'tag': expected a string, got " + describe(*it));
    node.tag = it->get<std::string>();
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (!it->is_boolean()) return fail(index, "key 'active': expected true or false, got " + describe(*it));
    node.active = it->get<bool>();
  }
  if (auto it = j.find("position"); it != j.end()) {
    if (!readVec3(*it, node.position)) {
      return fail(index, "key 'position': expected an array of 3 numbers within a float's range, got " + describe(*it));
    }
  }
  if (auto it = j.find("rotation"); it != j.end()) {
    glm::vec3 degrees(0.0f);
    if (!readVec3(*it, degrees)) {
      return fail(index, "key 'rotation': expected Euler angles in degrees [x, y, z], got " + describe(*it));
    }
    // glm takes Euler angles in radians here; [0, 90, 0] becomes a quarter turn about the y axis.
    node.rotation = glm::quat(glm::radians(degrees));
  }
  if (auto it = j.find("scale"); it != j.end()) {
    // A single number scales evenly: 2 becomes (2, 2, 2).
    if (isFloat(*it)) {
      node.scale = glm::vec3(it->get<float>());
    } else if (!readVec3(*it, node.scale)) {
      return fail(index, "key 'scale': expected a number or an array of 3 numbers, got " + describe(*it));
    }
  }
  return true;
}

// Gives each entry the index of its component. Components are only ever appended, so these indices
// still hold when compileFields uses them.
bool PrefabCompiler::placeComponents() {
  for (Entry& e : entries_) {
    const std::string& typeName = e.json->at("type").get_ref<const std::string&>();
    const ComponentType* type = registry_.find(typeName);
    if (!type) return fail(e.node, "unknown component type '" + typeName + "'");
    PrefabNode& node = nodes_[static_cast<size_t>(e.node)];
    // On a nested copy's root, an entry of a type the copy already has overrides that component
    // (the first of the type not yet overridden); any other entry adds a component.
    std::vector<bool>& merged = merged_[static_cast<size_t>(e.node)];
    // If the copy has types [A, A], the first A entry takes component 0, the second takes 1, and a
    // third is appended. `merged` covers copied components only, so an appended one is not
    // overridden by a later entry.
    for (size_t k = 0; k < merged.size(); ++k) {
      if (!merged[k] && node.components[k].type == type) {
        merged[k] = true;
        e.component = static_cast<int>(k);
        e.merge = true;
        break;
      }
    }
    if (!e.merge) {
      e.component = static_cast<int>(node.components.size());
      node.components.push_back(PrefabComponent{type, true, false, {}});
    }
    // Without this key an overridden component keeps the copy's setting, and an added one starts
    // enabled.
    if (auto it = e.json->find("enabled"); it != e.json->end()) {
      if (!it->is_boolean()) {
        return fail(e.node, "component '" + typeName + "', key 'enabled': expected true or false, got " + describe(*it));
      }
      node.components[static_cast<size_t>(e.component)].enabled = it->get<bool>();
    }
  }
  return true;
}

// Runs the type's own readFields on its prototype with a reader in compile mode. The reader
// collects slots, visited field names, value counts and the error in `state`, and `refs` lets it
// resolve references through this compiler.
bool PrefabCompiler::compileFields(const Entry& e) {
  PrefabComponent& target = nodes_[static_cast<size_t>(e.node)].components[static_cast<size_t>(e.component)];
  const ComponentType& type = *target.type;
  FieldCompileState state;
  state.entry = e.json;
  state.refs = this;
  {
    FieldReader reader(state);
    type.readFields(type.prototype(), reader);
  }
  if (state.failed()) return fail(e.node, "component '" + type.name() + "', " + state.error);
  values_ += state.values;
  if (values_ > content_limits::kMaxValues) {
    return fail(e.node, "component '" + type.name() + "': the template holds more than " +
                            std::to_string(content_limits::kMaxValues) + " field values, nested copies included");
  }
  target.values += state.values;
  // Has to follow readFields: a key the component did not ask for during that run is an unknown
  // field.
  for (auto it = e.json->begin(); it != e.json->end(); ++it) {
    const std::string& key = it.key();
    if (key == "type" || key == "enabled") continue;
    if (std::find(state.visited.begin(), state.visited.end(), key) == state.visited.end()) {
      return fail(e.node, "component '" + type.name() + "', field '" + key + "': unknown field");
    }
  }
  if (!e.merge) {
    target.slots = std::move(state.slots);
    return true;
  }
  // Merges into the copied component. Slots without a value are skipped, so fields this entry
  // leaves out keep what the nested template set. A match needs both name and type, and the slot
  // is replaced whole, its base included.
  for (FieldSlot& s : state.slots) {
    if (!s.apply) continue;
    auto it = std::find_if(target.slots.begin(), target.slots.end(),
                           [&](const FieldSlot& t) { return t.name == s.name && *t.type == *s.type; });
    if (it != target.slots.end()) {
      *it = std::move(s);
    } else {
      target.slots.push_back(std::move(s));
    }
  }
  return true;
}

// Walks down from node 0, one name per segment; an empty path means the root itself. Among
// siblings with the same name the first one wins. Needs children_, so it works only once the tree
// is complete.
int PrefabCompiler::findObject(const std::string& path, std::string& error) const {
  int node = 0;
  if (!path.empty()) {
    size_t start = 0;
    while (true) {
      // For "Arm/Hand" the first segment ends at 3; the next starts at 4 and ends at 8, the path's
      // size, which finishes the walk.
      const size_t end = std::min(path.find('/', start), path.size());
      const std::string segment = path.substr(start, end - start);
      int found = -1;
      for (int c : children_[static_cast<size_t>(node)]) {
        if (nodes_[static_cast<size_t>(c)].name == segment) {
          found = c;
          break;
        }
      }
      if (found < 0) {
        // Dropping the slash before the failed segment names the last object found: if "Hand" is
        // missing in "Arm/Hand", this is 'Arm'.
        const std::string under = start == 0 ? std::string("the root") : "'" + path.substr(0, start - 1) + "'";
        error = "reference '" + path + "': no child named '" + segment + "' under " + under;
        return -1;
      }
      node = found;
      if (end == path.size()) break;
      start = end + 1;
    }
  }
  // Children have indices from 1 up, so only an empty path ends at node 0.
  if (node == 0 && scene_) {
    error = "reference '" + path + "': a scene's container is not an object; name one of its roots";
    return -1;
  }
  return node;
}

// Prefers the name used in prefab files and falls back to the shortened C++ type name for types
// that are not registered, such as a base class.
std::string PrefabCompiler::wantedName(const std::type_info& want) const {
  const std::string_view registered = registry_.nameOf(std::type_index(want));
  return registered.empty() ? shortTypeName(want) : std::string(registered);
}

// Returns an index into the node's components. `accepts` is asked about the type's prototype,
// since no instance exists while compiling. With a type name, the first component of that name
// decides, as others of the same type would give the same answer; without one, the first accepted
// component is taken.
int PrefabCompiler::findComponent(int node, const std::string* typeName, const std::type_info& want,
                                  bool (*accepts)(const Component&), std::string& error) const {
  const std::vector<PrefabComponent>& comps = nodes_[static_cast<size_t>(node)].components;
  const std::string& where = paths_[static_cast<size_t>(node)];
  for (size_t k = 0; k < comps.size(); ++k) {
    const ComponentType& t = *comps[k].type;
    if (typeName && t.name() != *typeName) continue;
    if (accepts(t.prototype())) return static_cast<int>(k);
    if (typeName) {
      error = "component '" + *typeName + "' on '" + where + "' is not a " + wantedName(want);
      return -1;
    }
  }
  error = typeName ? "no component '" + *typeName + "' on '" + where + "'"
                   : "no " + wantedName(want) + " component on '" + where + "'";
  return -1;
}

}  // namespace engine
