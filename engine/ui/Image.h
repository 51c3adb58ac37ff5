#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

/// A coloured rectangle, or a sprite tinted by the colour, filling its RectTransform.
class Image final : public Graphic {
 public:
  Image();
  ~Image() override;

  /// Empty: a plain rectangle in the image's colour.
  const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }
  /// Rounds the corners, in canvas units (0: square).
  float cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(float r) { cornerRadius_ = r; }

  void draw(DrawList& list, const RectLayout& layout, const GraphicDraw& how) const override;

 private:
  friend struct UiFieldAccess;

  std::shared_ptr<const Sprite> sprite_;
  float cornerRadius_ = 0.0f;
};

}  // namespace engine
