#pragma once

#include <glm/vec3.hpp>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "utils/EnumTraits.h"

/// The maker's general helpers: score text, word similarity, collections, scene children,
/// remapping, vectors.
struct ExtensionMethods {
  /// Abbreviated score: "850", "0.9k", "1.2k", "1M", then "B", "T", "aa".."bz". Every value from
  /// 900 up moves to the next suffix, and each step truncates to one decimal.
  static std::string ConvertFloat(float Score);

  /// Lower-cases, removes every "the", "-" and "&", turns '"' into a space, then removes spaces.
  static std::string SetWordNormal(std::string_view text);
  /// Similarity of the two normalised texts in percent: 100 − (edit distance · 100) / length of
  /// the second (integer division; can be negative); 0 when either is empty. Logs both
  /// normalised texts at error level, as the maker's tuning relies on.
  static float PourcentageWordSame(std::string_view txt1, std::string_view txt2);
  /// PourcentageWordSame(txt2, wordToCut), or, when that is below `pourcentAccepted`, the first
  /// space- or comma-separated part of `wordToCut` that reaches it (else the last part's score).
  static float CheckWordPerWords(std::string_view txt2, std::string_view wordToCut, float pourcentAccepted);

  /// In-place Fisher–Yates shuffle drawing from rng().
  template <class List>
  static void Shuffle(List& list) {
    for (std::size_t index = list.size(); index > 1; --index) {
      std::uniform_int_distribution<std::size_t> pick(0, index - 1);
      const std::size_t j = pick(rng());
      using std::swap;
      swap(list[j], list[index - 1]);
    }
  }

  /// Calls `action` on every element in order; returns `source`.
  template <class Range, class Action>
  static Range& ForEach(Range& source, Action action) {
    for (auto& element : source) action(element);
    return source;
  }

  /// A uniformly chosen member of T, drawn from R().
  template <ListedEnum T>
  static T RandomEnumValue() {
    const auto& values = EnumTraits<T>::kValues;
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    return values[pick(R())];
  }

  /// Every T in `that`'s subtree except those on `that` itself, in the engine's depth-first
  /// pre-order. Objects inactive in the hierarchy are skipped with their subtrees unless
  /// `includeInactive`.
  template <class T>
  static std::vector<T*> GetComponentsInChildrenOnly(const engine::GameObject& that, bool includeInactive = false) {
    std::vector<T*> out;
    for (const engine::GameObject* child : that.children()) child->collectInChildren(out, includeInactive);
    return out;
  }
  /// The same, below the object that `that` is on.
  template <class T>
  static std::vector<T*> GetComponentsInChildrenOnly(const engine::Component& that, bool includeInactive = false) {
    return GetComponentsInChildrenOnly<T>(that.gameObject(), includeInactive);
  }

  /// Destroys every direct child (with its subtree) at the end of the frame, as World::destroy
  /// does. Children added after the call are kept.
  static void DestroyChildren(engine::GameObject& object);
  static void DestroyChildren(engine::Transform& transform);

  /// `value` clamped to [from1, to1] and mapped linearly onto [from2, to2]. A range with
  /// from1 == to1 has no slope and gives from2.
  static float Remap(float value, float from1, float to1, float from2, float to2);
  /// Each component rounded to `decimalPlaces` decimals, halves to even.
  static glm::vec3 Round(const glm::vec3& vector3, int decimalPlaces = 2);
  /// A new vector of three independent uniform draws in [rangeMin, rangeMax] times the force of
  /// each axis; `that` itself does not enter the result.
  static glm::vec3 Random(const glm::vec3& that, float rangeMin = 0, float rangeMax = 1, float forceX = 1,
                          float forceY = 1, float forceZ = 1);

  /// Generator of Shuffle; created once, seeded from the clock.
  static std::mt19937& rng();
  /// Generator of RandomEnumValue.
  static std::mt19937& R();
  /// Restarts every generator of this class from `seed` (tests, replays).
  static void SetSeed(std::uint32_t seed);
};
