/*
 * Turns the JSON of one component entry into typed field slots, and later replays those slots into
 * copies. While compiling, beginField() finds a field's value, one of the read functions checks
 * and converts it, and addSlot() stores the outcome; all of them share one FieldCompileState,
 * where the first error sticks. While applying, applyField() needs no JSON: it matches each reader
 * call to a slot and runs its stored writer. Failed reads return false, and their output must then
 * be ignored.
 */
#include "engine/assets/FieldReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/assets/ContentLimits.h"
#include "engine/assets/FieldCompileState.h"
#include "engine/assets/JsonText.h"

namespace engine {

using nlohmann::json;

namespace {

// JSON travels through FieldReader.h as an untyped pointer, so that header needs no JSON include.
// The pointer must come from beginField() or element().
const json& asJson(const void* p) { return *static_cast<const json*>(p); }

std::string describe(const json& j) { return describeJson(j); }

// A bound or value for messages: integers exactly, other numbers in the shortest form.
std::string numberText(double v) {
  // The magnitude test keeps the cast within long long and sends infinity to the %g branch: 4096.0
  // gives "4096", 1e15 gives "1e+15".
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace

// The position is taken from `field` and `indices` as they stand now, so a failure must be
// reported before leaveElement() pops its index. The prefix also makes the error non-empty when
// `what` is empty, so failed() still turns true.
void FieldCompileState::fail(const std::string& what) {
  if (failed()) return;
  // Built with append: GCC 12 at -O3 warns falsely (-Wrestrict) on the operator+ chain.
  std::string where;
  where.append("field '").append(field);
  for (size_t i : indices) where.append("[").append(std::to_string(i)).append("]");
  where.append("': ").append(what);
  error = std::move(where);
}

const void* FieldReader::beginField(const char* name) {
  FieldCompileState& s = *state_;
  // Recorded before the failure check, so the list of requested names stays complete even after an
  // error.
  s.visited.emplace_back(name);
  if (s.failed()) return nullptr;
  s.field = name;
  s.indices.clear();
  auto it = s.entry->find(name);
  // A field written as null still yields a pointer: reference fields accept it, and the other
  // types report an error.
  return it == s.entry->end() ? nullptr : &*it;
}

void FieldReader::addSlot(const char* name, const std::type_info& type,
                          std::function<void(void*, const InstanceContext&, int)> apply) {
  // compileField() also adds a slot, with an empty writer, for an absent field, which keeps slot
  // positions equal to the reader's call order.
  state_->slots.push_back(FieldSlot{name, &type, std::move(apply), 0});
}

// Name and type must both match, because the stored writer casts `field` back to the type it was
// compiled for.
void FieldReader::applyField(const char* name, const std::type_info& type, void* field) {
  const std::vector<FieldSlot>& slots = *slots_;
  const FieldSlot* slot = nullptr;
  // Readers ask for their fields in the same order every time; fall back to a search otherwise.
  if (cursor_ < slots.size() && slots[cursor_].name == name && *slots[cursor_].type == type) {
    slot = &slots[cursor_];
  } else {
    auto it = std::find_if(slots.begin(), slots.end(),
                           [&](const FieldSlot& s) { return s.name == name && *s.type == type; });
    if (it != slots.end()) slot = &*it;
  }
  // Advances on a miss too, so one unmatched call does not shift the fast path for the calls after
  // it.
  ++cursor_;
  // Without a slot or a writer the field keeps the value it already has.
  if (slot && slot->apply) slot->apply(field, *copy_, slot->base);
}

bool FieldReader::readBool(const void* p, bool& out) {
  ++state_->values;
  const json& j = asJson(p);
  if (!j.is_boolean()) {
    state_->fail("expected true or false, got " + describe(j));
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool FieldReader::readInteger(const void* p, long long min, long long max, long long& out) {
  ++state_->values;
  const json& j = asJson(p);
  // Compared as unsigned, since 18446744073709551615 would turn into -1 if converted first. No
  // test against `min` is needed for the integer codec, which passes the type's own minimum, at
  // most zero.
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(max)) {
      state_->fail("integer " + j.dump() + " is out of range [" + std::to_string(min) + ", " + std::to_string(max) + "]");
      return false;
    }
    out = static_cast<long long>(u);
    return true;
  }
  double d = 0;
  if (j.is_number_integer()) {
    out = j.get<long long>();
  } else if (j.is_number_float() && std::isfinite(d = j.get<double>()) && std::floor(d) == d &&
             std::fabs(d) < 9.0e18) {
    // Whole floats count as integers: 3.0 reads as 3, while 3.5 is refused. The 9.0e18 bound lies
    // below 2^63, so this cast cannot overflow.
    out = static_cast<long long>(d);
  } else {
    state_->fail("expected an integer, got " + describe(j));
    return false;
  }
  if (out < min || out > max) {
    state_->fail("integer " + j.dump() + " is out of range [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    return false;
  }
  return true;
}

bool FieldReader::readNumber(const void* p, double& out, double maxMagnitude) {
  ++state_->values;
  const json& j = asJson(p);
  if (!j.is_number()) {
    state_->fail("expected a number, got " + describe(j));
    return false;
  }
  out = j.get<double>();
  // 1e999 parses as infinity; a double beyond a float's range has no float value at all.
  if (!std::isfinite(out) || std::fabs(out) > maxMagnitude) {
    state_->fail(std::isfinite(out) ? "number " + numberText(out) + " is out of range (its magnitude must be at most " +
                                          numberText(maxMagnitude) + ")"
                                    : std::string("number too large to hold"));
    return false;
  }
  return true;
}

// Runs after decoding, so value and bounds have both passed through the field's type: 0.1 in a
// float field equals a bound of 0.1f.
bool FieldReader::checkRange(double value, double min, double max) {
  if (value >= min && value <= max) return true;
  state_->fail(numberText(value) + " is out of range [" + numberText(min) + ", " + numberText(max) + "]");
  return false;
}

bool FieldReader::readString(const void* p, std::string& out) {
  ++state_->values;
  const json& j = asJson(p);
  if (!j.is_string()) {
    state_->fail("expected a string, got " + describe(j));
    return false;
  }
  // Measured through a reference, so an oversized string is refused before it is copied.
  if (j.get_ref<const std::string&>().size() > content_limits::kMaxStringBytes) {
    state_->fail("a string of " + std::to_string(j.get_ref<const std::string&>().size()) +
                 " bytes is over the limit of " + std::to_string(content_limits::kMaxStringBytes));
    return false;
  }
  out = j.get<std::string>();
  return true;
}

bool FieldReader::readFloats(const void* p, float* out, int count, int minCount, float fill) {
  // Counts the full width even when trailing values are filled in: a three-number colour adds 4.
  state_->values += static_cast<size_t>(count);
  const json& j = asJson(p);
  const bool sizeOk = j.is_array() && j.size() >= static_cast<size_t>(minCount) && j.size() <= static_cast<size_t>(count);
  const auto isFloat = [](const json& e) {
    return e.is_number() && std::isfinite(e.get<double>()) &&
           std::fabs(e.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
  };
  // Every element is checked before the first write, so `out` is untouched on failure.
  if (!sizeOk || !std::all_of(j.begin(), j.end(), isFloat)) {
    const std::string want = minCount == count ? std::to_string(count) : std::to_string(minCount) + " or " + std::to_string(count);
    state_->fail("expected an array of " + want + " numbers within a float's range, got " + describe(j));
    return false;
  }
  for (int i = 0; i < count; ++i) {
    out[i] = static_cast<size_t>(i) < j.size() ? j[static_cast<size_t>(i)].get<float>() : fill;
  }
  return true;
}

bool FieldReader::readEuler(const void* p, glm::quat& out) {
  glm::vec3 degrees(0.0f);
  if (!readFloats(p, &degrees.x, 3, 3, 0)) return false;
  // Same convention as Transform::setLocalEulerAngles.
  out = glm::quat(glm::radians(degrees));
  return true;
}

bool FieldReader::readArray(const void* p, size_t& size) {
  // Adds nothing to `values`; the elements count themselves, so three vec3 add 9. The length cap
  // comes before callers reserve space for `size` elements.
  const json& j = asJson(p);
  if (!j.is_array()) {
    state_->fail("expected an array, got " + describe(j));
    return false;
  }
  if (j.size() > content_limits::kMaxArrayLength) {
    state_->fail("an array of " + std::to_string(j.size()) + " elements is over the limit of " +
                 std::to_string(content_limits::kMaxArrayLength));
    return false;
  }
  size = j.size();
  return true;
}

const void* FieldReader::element(const void* p, size_t index) {
  // Indices stack for nested arrays, giving errors such as "field 'grid[1][2]'".
  state_->indices.push_back(index);
  return &asJson(p)[index];
}

// Returning `ok` lets a caller wrap the decode call: the argument is evaluated first, so the index
// is popped only after any error has used it.
bool FieldReader::leaveElement(bool ok) {
  state_->indices.pop_back();
  return ok;
}

bool FieldReader::readEnum(const void* p, const EnumTable& table, long long& out) {
  ++state_->values;
  const json& j = asJson(p);
  if (j.is_string()) {
    const std::string& name = j.get_ref<const std::string&>();
    // Names match exactly, including case; if a name is listed twice, the first entry wins.
    for (const auto& [n, v] : table) {
      if (name == n) {
        out = v;
        return true;
      }
    }
  }
  std::string names;
  for (const auto& [n, v] : table) names += (names.empty() ? "" : ", ") + std::string(n);
  state_->fail("expected one of " + names + ", got " + describe(j));
  return false;
}

namespace {

// {"ref": "path"} or {"ref": "path", "component": "Type"}; null means "no reference".
bool splitReference(FieldCompileState& s, const json& j, bool allowComponent, const json*& path,
                    const json*& component) {
  path = nullptr;
  component = nullptr;
  if (j.is_object()) {
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "ref" && it->is_string()) {
        path = &*it;
      } else if (it.key() == "component" && allowComponent && it->is_string()) {
        component = &*it;
      } else {
        // An unknown key rejects the whole reference, so a misspelt "component" is reported
        // instead of ignored. For object references "component" itself is unknown.
        ok = false;
      }
    }
    if (ok && path) return true;
  }
  s.fail(std::string("expected a reference {\"ref\": \"Child/Path\"") +
         (allowComponent ? ", \"component\": \"Type\" (optional)" : "") + "} or null, got " + describe(j));
  return false;
}

}  // namespace

bool FieldReader::readObjectRef(const void* p, int& node) {
  ++state_->values;
  const json& j = asJson(p);
  // Null succeeds with -1, which makes the writer clear the reference; an absent field is left
  // alone instead.
  node = -1;
  if (j.is_null()) return true;
  const json* path = nullptr;
  const json* component = nullptr;
  if (!splitReference(*state_, j, false, path, component)) return false;
  std::string error;
  node = state_->refs->findObject(path->get<std::string>(), error);
  if (node < 0) {
    state_->fail(error);
    return false;
  }
  return true;
}

bool FieldReader::readComponentRef(const void* p, const std::type_info& want, bool (*accepts)(const Component&),
                                   int& node, int& component) {
  ++state_->values;
  const json& j = asJson(p);
  node = -1;
  component = -1;
  if (j.is_null()) return true;
  const json* path = nullptr;
  const json* typeName = nullptr;
  if (!splitReference(*state_, j, true, path, typeName)) return false;
  std::string error;
  const int target = state_->refs->findObject(path->get<std::string>(), error);
  if (target < 0) {
    state_->fail(error);
    return false;
  }
  // A null pointer, not an empty name, tells the resolver that no type was given.
  const std::string name = typeName ? typeName->get<std::string>() : std::string();
  const int index = state_->refs->findComponent(target, typeName ? &name : nullptr, want, accepts, error);
  if (index < 0) {
    state_->fail(error);
    return false;
  }
  // Both outputs are set only after both lookups succeed, so a failure leaves the pair at -1.
  node = target;
  component = index;
  return true;
}

}  // namespace engine
