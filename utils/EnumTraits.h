#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <type_traits>

/// The members of an enumeration in declaration order, which C++ cannot list by itself. The enum
/// helpers work on every enumeration that specialises it:
///
///   template <> struct EnumTraits<Fruit> {
///     static constexpr std::array kValues{Fruit::Apple, Fruit::Pear, Fruit::Plum};
///   };
template <class E>
struct EnumTraits;

/// An enumeration with an EnumTraits specialisation listing at least one member.
template <class E>
concept ListedEnum = std::is_enum_v<E> && requires {
  { EnumTraits<E>::kValues.size() } -> std::convertible_to<std::size_t>;
  requires EnumTraits<E>::kValues.size() > 0;
};
