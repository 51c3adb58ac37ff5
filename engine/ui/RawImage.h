#pragma once

#include <glm/vec4.hpp>

#include "engine/render/TextureId.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A renderer texture (a generated picture, a video frame) shown on its RectTransform, tinted by
/// the colour. Without a texture it draws a plain rectangle in its colour.
class RawImage final : public Graphic {
 public:
  RawImage() : Graphic(glm::vec4(1.0f)) {}

  TextureId texture() const { return texture_; }
  void setTexture(TextureId t) { texture_ = t; }
  /// The part of the texture shown: (u0, v0, u1, v1), v = 0 the top row.
  const glm::vec4& uvRect() const { return uvRect_; }
  void setUvRect(const glm::vec4& uv) { uvRect_ = uv; }

  void draw(DrawList& list, const RectLayout& layout, const GraphicDraw& how) const override;

 private:
  friend struct UiFieldAccess;

  TextureId texture_;
  glm::vec4 uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
