#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

/// Array helpers; arrays are std::vector.
struct PgArrayExtensions {
  /// Shuffles `that` in place with a newly seeded generator and returns it.
  template <class T>
  static std::vector<T>& RandomSelf(std::vector<T>& that) {
    std::mt19937 generator(std::random_device{}());
    for (std::size_t n = that.size(); n > 1; --n) {
      std::uniform_int_distribution<std::size_t> pick(0, n - 1);
      using std::swap;
      swap(that[n - 1], that[pick(generator)]);
    }
    return that;
  }

  /// A shuffled copy; `that` is unchanged.
  template <class T>
  static std::vector<T> Random(const std::vector<T>& that) {
    std::vector<T> copy = that;
    RandomSelf(copy);
    return copy;
  }

  /// A copy without the element at `index`. An index past the end is a caller's mistake that
  /// logs one error and returns an unchanged copy.
  template <class T>
  static std::vector<T> RemoveAt(const std::vector<T>& that, std::size_t index) {
    if (index >= that.size()) {
      engine::Log::error("PgArrayExtensions::RemoveAt: index " + std::to_string(index) + " outside an array of " +
                         std::to_string(that.size()));
      return that;
    }
    std::vector<T> out;
    out.reserve(that.size() - 1);
    out.insert(out.end(), that.begin(), that.begin() + static_cast<std::ptrdiff_t>(index));
    out.insert(out.end(), that.begin() + static_cast<std::ptrdiff_t>(index) + 1, that.end());
    return out;
  }

  /// A new array of the enabled behaviours of `that`, in order. Works on raw pointers and on
  /// Ref<T>; an empty element (null, or a destroyed object's Ref) is left out.
  template <class Element>
    requires requires(const Element& e) {
      static_cast<bool>(e);
      e->enabled();
    }
  static std::vector<Element> RemoveDisable(const std::vector<Element>& that) {
    std::vector<Element> out;
    out.reserve(that.size());
    for (const Element& element : that) {
      if (element && element->enabled()) out.push_back(element);
    }
    return out;
  }
};
