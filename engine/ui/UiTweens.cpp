/*
 * Starts tweens on interface components by giving the tween system a getter, a setter, a target
 * value and a duration. The lambdas hold plain pointers, so they rely on the tween stopping when
 * the component it is keyed by is destroyed.
 */
#include "engine/ui/UiTweens.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Tween& tweenAnchoredPosition(TweenSystem& tweens, RectTransform& rect, glm::vec2 to, float duration) {
  RectTransform* r = &rect;
  return tweens.tweenVec2(
      rect, [r] { return r->anchoredPosition(); }, [r](const glm::vec2& v) { r->setAnchoredPosition(v); }, to, duration);
}

Tween& tweenSizeDelta(TweenSystem& tweens, RectTransform& rect, glm::vec2 to, float duration) {
  RectTransform* r = &rect;
  return tweens.tweenVec2(
      rect, [r] { return r->sizeDelta(); }, [r](const glm::vec2& v) { r->setSizeDelta(v); }, to, duration);
}

Tween& tweenZRotation(TweenSystem& tweens, RectTransform& rect, float degrees, float duration) {
  // The Transform is what turns, but the tween is keyed by the RectTransform, so that is what to
  // pass to kill().
  Transform* t = &rect.transform();
  // The setter writes a pure z rotation, so a tilt about x or y is lost at the first write.
  return tweens.tweenAngle(
      rect,
      [t] {
        // The angle is read from where the x axis points: after a quarter turn it is (0, 1, 0) and
        // atan2(1, 0) gives 90 degrees. A turn of 270 reads as -90.
        const glm::vec3 x = t->localRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
        return glm::degrees(std::atan2(x.y, x.x));
      },
      [t](float v) { t->setLocalRotation(glm::angleAxis(glm::radians(v), glm::vec3(0.0f, 0.0f, 1.0f))); }, degrees,
      duration);
}

Tween& tweenAlpha(TweenSystem& tweens, Graphic& graphic, float to, float duration) {
  Graphic* g = &graphic;
  return tweens.tweenFloat(graphic, [g] { return g->alpha(); }, [g](float v) { g->setAlpha(v); }, to, duration);
}

// The target includes alpha, so running this beside tweenAlpha() on one graphic has both writing
// the same value.
Tween& tweenColor(TweenSystem& tweens, Graphic& graphic, glm::vec4 to, float duration) {
  Graphic* g = &graphic;
  return tweens.tweenVec4(
      graphic, [g] { return g->color(); }, [g](const glm::vec4& v) { g->setColor(v); }, to, duration);
}

}  // namespace engine
