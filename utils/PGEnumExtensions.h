#pragma once

#include <cstdint>
#include <random>
#include <ranges>
#include <type_traits>

#include "utils/EnumTraits.h"

/// Enumeration helpers over EnumTraits.
struct PGEnumExtensions {
  /// Every member of T, in declaration order.
  template <ListedEnum T>
  static constexpr const auto& GetAllItems() {
    return EnumTraits<T>::kValues;
  }

  /// Lazily, every member of T whose flag bits are all set in `value` (a zero member always is).
  template <ListedEnum T>
  static auto GetAllSelectedItems(T value) {
    using U = std::underlying_type_t<T>;
    return EnumTraits<T>::kValues | std::views::filter([value](T member) {
             return (static_cast<U>(value) & static_cast<U>(member)) == static_cast<U>(member);
           });
  }

  /// A uniformly chosen member of T.
  template <ListedEnum T>
  static T RandomEnumValue() {
    const auto& values = EnumTraits<T>::kValues;
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    return values[pick(Generator())];
  }

  /// The generator RandomEnumValue draws from: created once, seeded from the clock.
  static std::mt19937& Generator();
  /// Restarts Generator() from a fixed seed (tests, replays).
  static void SetSeed(std::uint32_t seed) { Generator().seed(seed); }
};
