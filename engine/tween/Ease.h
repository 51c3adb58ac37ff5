#pragma once

#include <string_view>

namespace engine {

/// Shape of a tween's progress over time. Every curve maps 0 to 0 and 1 to 1; the Back and
/// Elastic families overshoot in between.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// Eased progress for linear progress `t`; `t` is clamped to [0, 1] and the ends are exact.
float evaluateEase(Ease ease, float t);

/// Name of the curve as written in this enum ("OutBack"), for logs and data files.
std::string_view easeName(Ease ease);
/// Looks a curve up by its name; false when the name is unknown (`out` unchanged).
bool easeFromName(std::string_view name, Ease& out);

}  // namespace engine
