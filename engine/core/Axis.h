#pragma once

#include <cstdint>

namespace engine {

/// One axis of a 3-component value (a capsule's direction, one axis of a scale).
enum class Axis : std::uint8_t { X = 0, Y = 1, Z = 2 };

}  // namespace engine
