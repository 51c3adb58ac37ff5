#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class Graphic;
class RectTransform;
class Tween;
class TweenSystem;

// Tweens of interface values through the tween system. Each is keyed by the component it
// animates, so `tweens.kill(rect)` or `tweens.kill(image)` stops it; it stops by itself once
// that component is destroyed.

/// The anchored position to `to`.
Tween& tweenAnchoredPosition(TweenSystem& tweens, RectTransform& rect, glm::vec2 to, float duration);
/// The size delta to `to`.
Tween& tweenSizeDelta(TweenSystem& tweens, RectTransform& rect, glm::vec2 to, float duration);
/// The rotation about the screen axis (z) to `degrees`, the shortest way round.
Tween& tweenZRotation(TweenSystem& tweens, RectTransform& rect, float degrees, float duration);
/// The alpha of the graphic's own colour to `to` (red, green and blue untouched).
Tween& tweenAlpha(TweenSystem& tweens, Graphic& graphic, float to, float duration);
/// The graphic's own colour to `to`.
Tween& tweenColor(TweenSystem& tweens, Graphic& graphic, glm::vec4 to, float duration);

}  // namespace engine
