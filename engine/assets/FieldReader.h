#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

struct FieldCompileState;

/// The objects and components of one template copy under construction, by template node index.
struct InstanceContext {
  std::vector<GameObject*> objects;
  std::vector<uint32_t> firstComponent;  ///< per node: index of its first component in `components`
  std::vector<Component*> components;

  GameObject* object(int node) const { return node >= 0 ? objects[static_cast<size_t>(node)] : nullptr; }
  Component* component(int node, int index) const {
    return node >= 0 ? components[firstComponent[static_cast<size_t>(node)] + static_cast<uint32_t>(index)] : nullptr;
  }
};

/// One field of a compiled component entry, in the order in which the type's reader asks for it.
struct FieldSlot {
  std::string name;
  const std::type_info* type = nullptr;
  /// Writes the template's value into the field; empty when the template leaves the field alone.
  std::function<void(void* field, const InstanceContext& copy, int base)> apply;
  int base = 0;  ///< node index, in the final template, of the root of the template that wrote the value
};

/// Inclusive bounds of a number field: f("particleCount", c.particleCount, FieldRange<int>{1, 4096}).
/// A value outside them does not load; the error names the file, the object and the field.
template <class T>
struct FieldRange {
  T min;
  T max;
};

/// Accepted names of an enum field: f("kind", c.kind, {{"Static", Kind::Static}, {"Dynamic", Kind::Dynamic}}).
template <class E>
using EnumNames = std::initializer_list<std::pair<const char*, E>>;

/// How a field type is read from a template (decode, once, when the template loads) and written
/// into a copy (apply, on every instantiation). Supported: bool, integers, float, double,
/// std::string, glm::vec2/vec3/vec4, glm::quat (Euler degrees), Ref<GameObject>, Ref<C> for
/// components, and std::vector of any of these.
template <class T, class Enable = void>
struct FieldCodec {
  static_assert(sizeof(T) == 0, "FieldReader: unsupported field type (see FieldCodec in FieldReader.h)");
};

/// Handed to a component type's field reader; the reader names each field it has:
///
///   [](Saw& c, FieldReader& f) { f("speed", c.speed); f("mode", c.mode, {{"Loop", Mode::Loop}}); }
///
/// When a template loads, the reader runs once against a prototype and every value in the file is
/// checked and converted; each copy then only replays the converted values.
class FieldReader {
 public:
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;

  /// Reads the field `name` (a string literal or another string that outlives the call).
  template <class T>
  void operator()(const char* name, T& field) {
    using Codec = FieldCodec<T>;
    if (applying_) {
      applyField(name, typeid(T), &field);
      return;
    }
    compileField<T, typename Codec::Compiled>(
        name, [](FieldReader& r, const void* json, typename Codec::Compiled& out) { return Codec::decode(r, json, out); },
        [](T& f, const typename Codec::Compiled& v, const InstanceContext& copy, int base) {
          Codec::apply(f, v, copy, base);
        });
  }

  /// Reads a number field that must lie within `range`.
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  void operator()(const char* name, T& field, FieldRange<T> range) {
    if (applying_) {
      applyField(name, typeid(T), &field);
      return;
    }
    compileField<T, T>(
        name,
        [range](FieldReader& r, const void* json, T& out) {
          return FieldCodec<T>::decode(r, json, out) &&
                 r.checkRange(static_cast<double>(out), static_cast<double>(range.min), static_cast<double>(range.max));
        },
        [](T& f, const T& v, const InstanceContext&, int) { f = v; });
  }

  /// Reads an enum field written by one of its `names`.
  template <class E>
    requires std::is_enum_v<E>
  void operator()(const char* name, E& field, EnumNames<E> names) {
    if (applying_) {
      applyField(name, typeid(E), &field);
      return;
    }
    const EnumTable table = enumTable(names);
    compileField<E, E>(
        name,
        [&table](FieldReader& r, const void* json, E& out) {
          long long v = 0;
          if (!r.readEnum(json, table, v)) return false;
          out = static_cast<E>(v);
          return true;
        },
        [](E& f, const E& v, const InstanceContext&, int) { f = v; });
  }

  /// Reads an array of enum values written by name.
  template <class E>
    requires std::is_enum_v<E>
  void operator()(const char* name, std::vector<E>& field, EnumNames<E> names) {
    if (applying_) {
      applyField(name, typeid(std::vector<E>), &field);
      return;
    }
    const EnumTable table = enumTable(names);
    compileField<std::vector<E>, std::vector<E>>(
        name,
        [&table](FieldReader& r, const void* json, std::vector<E>& out) {
          size_t n = 0;
          if (!r.readArray(json, n)) return false;
          out.reserve(n);
          for (size_t i = 0; i < n; ++i) {
            long long v = 0;
            if (!r.readEnum(r.element(json, i), table, v)) return r.leaveElement(false);
            r.leaveElement(true);
            out.push_back(static_cast<E>(v));
          }
          return true;
        },
        [](std::vector<E>& f, const std::vector<E>& v, const InstanceContext&, int) { f = v; });
  }

  // --- Building blocks of FieldCodec specialisations (compile mode only). ---
  // Each read* returns false after recording an error that names the field (and element).
  bool readBool(const void* json, bool& out);
  bool readInteger(const void* json, long long min, long long max, long long& out);
  /// A finite number of magnitude at most `maxMagnitude` (FLT_MAX for a float field).
  bool readNumber(const void* json, double& out, double maxMagnitude = std::numeric_limits<double>::max());
  /// A string of at most content_limits::kMaxStringBytes bytes.
  bool readString(const void* json, std::string& out);
  /// `count` numbers; with minCount < count, missing trailing values are `fill`.
  bool readFloats(const void* json, float* out, int count, int minCount, float fill);
  /// Euler angles in degrees, [x, y, z].
  bool readEuler(const void* json, glm::quat& out);
  /// An array of at most content_limits::kMaxArrayLength elements.
  bool readArray(const void* json, size_t& size);
  /// Element `index` of an array already checked by readArray; pair with leaveElement().
  const void* element(const void* json, size_t index);
  bool leaveElement(bool ok);
  /// Node index of the referenced object (-1 for null).
  bool readObjectRef(const void* json, int& node);
  /// Node index and component index of the referenced component (-1 for null); `accepts` tells
  /// whether a component may be stored in the field.
  bool readComponentRef(const void* json, const std::type_info& want, bool (*accepts)(const Component&), int& node,
                        int& component);
  /// Records an error when `value` lies outside [min, max].
  bool checkRange(double value, double min, double max);

 private:
  friend class PrefabCompiler;
  friend class Prefab;
  using EnumTable = std::vector<std::pair<const char*, long long>>;

  explicit FieldReader(FieldCompileState& state) : state_(&state) {}
  FieldReader(const std::vector<FieldSlot>& slots, const InstanceContext& copy)
      : slots_(&slots), copy_(&copy), applying_(true) {}

  template <class E>
  static EnumTable enumTable(EnumNames<E> names) {
    EnumTable t;
    t.reserve(names.size());
    for (const auto& [n, v] : names) t.emplace_back(n, static_cast<long long>(v));
    return t;
  }

  template <class T, class C, class Decode, class Apply>
  void compileField(const char* name, Decode decode, Apply apply) {
    const void* json = beginField(name);
    C value{};
    if (!json || !decode(*this, json, value)) {
      addSlot(name, typeid(T), {});
      return;
    }
    addSlot(name, typeid(T), [value = std::move(value), apply](void* f, const InstanceContext& copy, int base) {
      apply(*static_cast<T*>(f), value, copy, base);
    });
  }

  /// The JSON value of the field, or nullptr when absent (or after an earlier error).
  const void* beginField(const char* name);
  void addSlot(const char* name, const std::type_info& type,
               std::function<void(void*, const InstanceContext&, int)> apply);
  void applyField(const char* name, const std::type_info& type, void* field);
  bool readEnum(const void* json, const EnumTable& table, long long& out);

  FieldCompileState* state_ = nullptr;
  const std::vector<FieldSlot>* slots_ = nullptr;
  const InstanceContext* copy_ = nullptr;
  size_t cursor_ = 0;
  bool applying_ = false;
};

// --- Codecs ---

template <class T>
struct PlainFieldCodec {
  using Compiled = T;
  static void apply(T& field, const T& value, const InstanceContext&, int) { field = value; }
};

template <>
struct FieldCodec<bool> : PlainFieldCodec<bool> {
  static bool decode(FieldReader& r, const void* json, bool& out) { return r.readBool(json, out); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : PlainFieldCodec<T> {
  static bool decode(FieldReader& r, const void* json, T& out) {
    constexpr unsigned long long kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    const long long hi = static_cast<unsigned long long>(std::numeric_limits<T>::max()) > kMax
                             ? std::numeric_limits<long long>::max()
                             : static_cast<long long>(std::numeric_limits<T>::max());
    long long v = 0;
    if (!r.readInteger(json, static_cast<long long>(std::numeric_limits<T>::min()), hi, v)) return false;
    out = static_cast<T>(v);
    return true;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainFieldCodec<T> {
  static bool decode(FieldReader& r, const void* json, T& out) {
    double v = 0;
    if (!r.readNumber(json, v, static_cast<double>(std::numeric_limits<T>::max()))) return false;
    out = static_cast<T>(v);
    return true;
  }
};

template <>
struct FieldCodec<std::string> : PlainFieldCodec<std::string> {
  static bool decode(FieldReader& r, const void* json, std::string& out) { return r.readString(json, out); }
};

template <>
struct FieldCodec<glm::vec2> : PlainFieldCodec<glm::vec2> {
  static bool decode(FieldReader& r, const void* json, glm::vec2& out) { return r.readFloats(json, &out.x, 2, 2, 0); }
};

template <>
struct FieldCodec<glm::vec3> : PlainFieldCodec<glm::vec3> {
  static bool decode(FieldReader& r, const void* json, glm::vec3& out) { return r.readFloats(json, &out.x, 3, 3, 0); }
};

/// Colours are vec4: [r, g, b] reads with alpha 1.
template <>
struct FieldCodec<glm::vec4> : PlainFieldCodec<glm::vec4> {
  static bool decode(FieldReader& r, const void* json, glm::vec4& out) { return r.readFloats(json, &out.x, 4, 3, 1); }
};

template <>
struct FieldCodec<glm::quat> : PlainFieldCodec<glm::quat> {
  static bool decode(FieldReader& r, const void* json, glm::quat& out) { return r.readEuler(json, out); }
};

template <>
struct FieldCodec<Ref<GameObject>> {
  using Compiled = int;  ///< node index relative to the template that wrote it; -1 = none
  static bool decode(FieldReader& r, const void* json, int& node) { return r.readObjectRef(json, node); }
  static void apply(Ref<GameObject>& field, int node, const InstanceContext& copy, int base) {
    field = Ref<GameObject>(node < 0 ? nullptr : copy.object(base + node));
  }
};

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  using Compiled = std::pair<int, int>;  ///< (node, component index on it); node -1 = none
  static bool accepts(const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; }
  static bool decode(FieldReader& r, const void* json, Compiled& out) {
    return r.readComponentRef(json, typeid(C), &accepts, out.first, out.second);
  }
  static void apply(Ref<C>& field, const Compiled& v, const InstanceContext& copy, int base) {
    field = Ref<C>(v.first < 0 ? nullptr : dynamic_cast<C*>(copy.component(base + v.first, v.second)));
  }
};

template <class U>
struct FieldCodec<std::vector<U>> {
  using Inner = FieldCodec<U>;
  using Compiled = std::vector<typename Inner::Compiled>;
  static bool decode(FieldReader& r, const void* json, Compiled& out) {
    size_t n = 0;
    if (!r.readArray(json, n)) return false;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      typename Inner::Compiled v{};
      if (!r.leaveElement(Inner::decode(r, r.element(json, i), v))) return false;
      out.push_back(std::move(v));
    }
    return true;
  }
  static void apply(std::vector<U>& field, const Compiled& values, const InstanceContext& copy, int base) {
    if constexpr (std::is_same_v<Compiled, std::vector<U>>) {
      field = values;
    } else {
      field.clear();
      field.reserve(values.size());
      for (const auto& v : values) {
        U element{};
        Inner::apply(element, v, copy, base);
        field.push_back(std::move(element));
      }
    }
  }
};

}  // namespace engine
