#pragma once

#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <string_view>

/// Text helpers of the maker's library.
struct PgStringExtensions {
  /// A space between every ASCII lower-case letter and the capital after it: "HomeScreen" ->
  /// "Home Screen". Matches are taken left to right without overlap, as a regex replace does.
  static std::string AddSpacesToSentence(std::string_view that);
  /// The first character in upper case, the rest unchanged; "" stays "".
  static std::string ToCapitalize(std::string_view that);
  /// The colour an HTML colour text names (see ColorUtility); nullopt when it names none.
  static std::optional<glm::vec4> ToColor(std::string_view that);
};
