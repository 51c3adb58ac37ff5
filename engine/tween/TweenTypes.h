#pragma once

#include <cstdint>

#include "engine/core/Axis.h"

namespace engine {

/// What a tween does when one play ends and more are left.
enum class LoopType {
  Restart,      ///< jump back to the start value and play again
  Yoyo,         ///< play backwards, then forwards again
  Incremental,  ///< play again from where the last play ended (a 360° spin keeps turning)
};


/// Names one tween across its life. Slot 0 is never used, so a zero id means "none"; an id of a
/// tween that has ended is stale and every query answers "not running".
struct TweenId {
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool operator==(const TweenId&) const = default;
};

}  // namespace engine
