/*
 * Records what is to be drawn as plain items, kept in call order within each group, and makes no
 * GL calls itself. Polylines and texts put their points and characters into shared buffers and
 * refer to them by offset and count, so those items are valid only until clear().
 */
#include "engine/render/DrawList.h"

namespace engine {

// Items and the buffers they index must be emptied together, or old offsets would point at new
// data.
void DrawList::clear() {
  meshes_.clear();
  lines_.clear();
  linePoints_.clear();
  particles_.clear();
  decals_.clear();
  overlay_.clear();
  textChars_.clear();
}

void DrawList::reserve(size_t meshes, size_t linePoints, size_t particles, size_t overlay,
                       size_t textChars) {
  meshes_.reserve(meshes);
  // A polyline has at least two points, so 100 points make at most 50 lines; this reserves 51.
  lines_.reserve(linePoints / 2 + 1);
  linePoints_.reserve(linePoints);
  particles_.reserve(particles);
  decals_.reserve(32);
  overlay_.reserve(overlay);
  textChars_.reserve(textChars);
}

void DrawList::mesh(MeshId mesh, const glm::mat4& model, const Material& material) {
  if (!mesh) return;
  meshes_.push_back({mesh, model, material});
}

void DrawList::polyline(std::span<const glm::vec3> points, float width, glm::vec4 color, bool closed) {
  // Written as a negation so that a NaN width is rejected too.
  if (points.size() < 2 || !(width > 0.0f)) return;
  LineItem item;
  // Taken before the insert below: with 10 points stored, a line of 4 gets first 10 and the next
  // one starts at 14.
  item.first = static_cast<uint32_t>(linePoints_.size());
  item.count = static_cast<uint32_t>(points.size());
  item.width = width;
  item.color = color;
  // Closing a two-point line would only retrace its single segment.
  item.closed = closed && points.size() > 2;
  linePoints_.insert(linePoints_.end(), points.begin(), points.end());
  lines_.push_back(item);
}

void DrawList::line(glm::vec3 from, glm::vec3 to, float width, glm::vec4 color) {
  const glm::vec3 points[2] = {from, to};
  polyline(points, width, color);
}

void DrawList::particle(const Particle& particle) {
  if (particle.size > 0.0f) particles_.push_back(particle);
}

void DrawList::decal(const Decal& decal) {
  if (decal.size > 0.0f) decals_.push_back(decal);
}

void DrawList::rect(const Rect2D& rect, glm::vec4 color) {
  OverlayItem item;
  item.kind = OverlayItem::Kind::Rect;
  item.rect = rect;
  item.color = color;
  // Rectangles, images and texts share one list, which preserves their order relative to each
  // other.
  overlay_.push_back(item);
}

void DrawList::image(const Rect2D& rect, TextureId texture, glm::vec4 tint, glm::vec4 uv) {
  if (!texture) return;
  OverlayItem item;
  item.kind = OverlayItem::Kind::Image;
  item.rect = rect;
  item.color = tint;
  item.texture = texture;
  item.uv = uv;
  overlay_.push_back(item);
}

void DrawList::text(std::string_view text, const TextStyle& style, const TextPlacement& placement) {
  if (text.empty()) return;
  OverlayItem item;
  item.kind = OverlayItem::Kind::Text;
  // An offset stays correct when the append below moves the buffer; a pointer would not.
  item.textOffset = static_cast<uint32_t>(textChars_.size());
  item.textLength = static_cast<uint32_t>(text.size());
  item.style = style;
  item.placement = placement;
  item.color = placement.color;
  textChars_.append(text);
  overlay_.push_back(item);
}

std::string_view DrawList::textOf(const OverlayItem& item) const {
  if (item.kind != OverlayItem::Kind::Text) return {};
  // The view points into the shared buffer, so a later text() or clear() can invalidate it.
  return std::string_view(textChars_).substr(item.textOffset, item.textLength);
}

}  // namespace engine
