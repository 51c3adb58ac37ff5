#include "engine/render/GlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/MeshLibrary.h"

namespace engine {

std::unique_ptr<GlRenderer> GlRenderer::create(const MeshLibrary& meshes, const RendererConfig& config) {
  std::unique_ptr<GlRenderer> renderer = createUnstarted(meshes, config);
  if (!renderer->start(config)) return nullptr;
  return renderer;
}

std::unique_ptr<GlRenderer> GlRenderer::createUnstarted(const MeshLibrary& meshes, const RendererConfig& config) {
  std::unique_ptr<GlRenderer> renderer(new GlRenderer(meshes));
  renderer->cube_ = meshes.primitive(Primitive::Cube);
  renderer->texts_ = std::make_unique<TextCache>(config.regularFont, config.boldFont, config.textCacheCapacity,
                                                 config.fallbackFont);
  return renderer;
}

bool GlRenderer::start(const RendererConfig& config) { return gl::load() && init(config); }

void GlRenderer::prepareTexts(const DrawList& list) {
  for (const OverlayItem& item : list.overlay()) {
    if (item.kind == OverlayItem::Kind::Text) texts_->prepare(list.textOf(item), item.style);
  }
}

bool GlRenderer::init(const RendererConfig& config) {
  const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  deviceName_ = name != nullptr ? name : "unknown";
  if (!config.shaderCacheFolder.empty()) shaderCache_ = std::make_unique<ShaderCache>(config.shaderCacheFolder);
  const ShaderCache* cache = shaderCache_.get();
  if (!background_.init(cache) || !meshPass_.init(cache) || !linePass_.init(cache) || !particlePass_.init(cache) ||
      !overlayPass_.init(cache) || !outlinePass_.init(cache) || !dropShadowPass_.init(cache) ||
      !decalPass_.init(cache)) {
    return false;  // the failing shader logged its message
  }
  if (cache && cache->usable()) {
    Log::info("[render] programs: " + std::to_string(cache->loaded()) + " from " + cache->folder() + ", " +
              std::to_string(cache->stored()) + " compiled and stored");
  }
  meshPass_.sync(config.firstMeshes != nullptr ? *config.firstMeshes : meshes_);
  const GLenum error = gl::GetError();
  if (error != GL_NO_ERROR) {
    Log::error("[render] GL error " + std::to_string(error) + " while starting the renderer");
    return false;
  }
  return true;
}

GlRenderer::~GlRenderer() = default;

FrameStats GlRenderer::render(const DrawList& list, const Camera& camera, glm::ivec2 viewport) {
  viewport = glm::max(viewport, glm::ivec2(1));
  return render(list, camera, CanvasRect{{0, 0}, viewport}, viewport);
}

FrameStats GlRenderer::render(const DrawList& list, const Camera& camera, const CanvasRect& canvas,
                              glm::ivec2 framebuffer, glm::vec3 barColor) {
  FrameStats stats;
  framebuffer = glm::max(framebuffer, glm::ivec2(1));
  const uint64_t rasterizedBefore = texts_->rasterizations();
  meshPass_.sync(meshes_);
  drawPasses(list, camera, canvas, framebuffer, barColor, stats);
  overlayPass_.draw(list, frame_, *texts_, textures_, stats);
  texts_->endFrame();

  stats.textRasterizations = static_cast<uint32_t>(texts_->rasterizations() - rasterizedBefore);
  lastViewport_ = framebuffer;
  return stats;
}

void GlRenderer::drawPasses(const DrawList& list, const Camera& camera, const CanvasRect& canvas,
                            glm::ivec2 framebuffer, glm::vec3 barColor, FrameStats& stats) {
  const glm::ivec2 viewport = glm::max(canvas.size, glm::ivec2(1));

  frame_.view = camera.view;
  frame_.viewProjection = camera.projection * camera.view;
  frame_.eye = camera.position();
  frame_.viewport = viewport;
  frame_.environment = environment_;

  // One clear of the whole framebuffer (the fast path; a scissored clear is a drawn quad on
  // software drivers): the bars take their colour, and the backdrop then covers the canvas.
  const bool bars = canvas.offset != glm::ivec2(0) || viewport != framebuffer;
  const glm::vec3 clear = bars ? barColor : environment_.backgroundBottom;
  gl::DepthMask(GL_TRUE);
  gl::Viewport(0, 0, framebuffer.x, framebuffer.y);
  gl::ClearColor(clear.x, clear.y, clear.z, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // GL counts rows from the bottom; the canvas's offset is from the top.
  gl::Viewport(canvas.offset.x, framebuffer.y - canvas.offset.y - viewport.y, viewport.x, viewport.y);

  background_.draw(frame_, stats);
  meshPass_.draw(list.meshes(), frame_, false, stats);
  // After the opaque meshes: only the shadow that falls on the backdrop is filled in.
  dropShadowPass_.draw(list.meshes(), meshPass_, cube_, frame_, stats);
  outlinePass_.draw(list.meshes(), meshPass_, frame_, stats);
  decalPass_.draw(list, frame_, false, stats);
  linePass_.draw(list, frame_, stats);
  meshPass_.draw(list.meshes(), frame_, true, stats);
  particlePass_.draw(list, frame_, stats);
  decalPass_.draw(list, frame_, true, stats);
}

void GlRenderer::drawPassesInCorner(const DrawList& list, FrameStats& stats) {
  const Camera camera = Camera::lookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0.7f, 1.0f, 0.3f, 100.0f);
  constexpr glm::ivec2 kCorner{8, 8};
  drawPasses(list, camera, CanvasRect{{0, 0}, kCorner}, kCorner, glm::vec3(0.0f), stats);
}

void GlRenderer::warmUpBackdrop() {
  FrameStats stats;
  drawPassesInCorner(DrawList(), stats);
}

void GlRenderer::warmUp(const MeshLibrary& meshes) {
  // One of each kind of item, each in its own state: an opaque box and ball with outlines and
  // shadows (boxes and round shapes cast theirs with different programs), a see-through box
  // (blended), a line, a particle, a contact shadow and a glint (blended and added), a text, an
  // image, a rounded fill and a rounded image. Particles, decals and images build their programs
  // at their first draw: this is it.
  DrawList list;
  Material solid;
  solid.outline = 0.05f;
  Material seeThrough;
  seeThrough.color.a = 0.5f;
  const glm::mat4 place(1.0f);
  list.mesh(meshes.primitive(Primitive::Cube), place, solid);
  list.mesh(meshes.primitive(Primitive::Sphere), place, solid);
  list.mesh(meshes.primitive(Primitive::Cube), place, seeThrough);
  const glm::vec3 line[3] = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  list.polyline(line, 0.1f, glm::vec4(1.0f));
  list.particle(Particle{});
  list.decal(Decal{});
  Decal glint;
  glint.kind = Decal::Kind::Glint;
  list.decal(glint);

  const Environment kept = environment_;
  if (!(environment_.dropShadowStrength > 0.0f)) environment_.dropShadowStrength = 0.5f;
  FrameStats stats;
  drawPassesInCorner(list, stats);
  // Texts and images are RGBA8 textures. A text's is the text's own size, and the driver makes
  // separate code for sides that are powers of two: one of each pairing, the first for images
  // (the sprites' sides are no powers of two).
  const uint8_t pixels[4 * 4 * 4] = {};
  const glm::ivec2 sizes[4] = {{3, 3}, {4, 3}, {3, 4}, {4, 4}};
  uint32_t textures[4];
  for (size_t i = 0; i < 4; ++i) textures[i] = uploadRgbaTexture(sizes[i].x, sizes[i].y, pixels);
  overlayPass_.warmUp(frame_, textures, stats);
  gl::DeleteTextures(4, textures);
  environment_ = kept;
}

TextureId GlRenderer::createTexture(int width, int height, std::span<const uint8_t> rgba, const std::string& name) {
  return textures_.create(width, height, rgba, name);
}

TextureId GlRenderer::loadTexture(const std::string& path) { return textures_.load(path); }

void GlRenderer::destroyTexture(TextureId id) { textures_.destroy(id); }

glm::ivec2 GlRenderer::textureSize(TextureId id) const { return textures_.size(id); }

glm::ivec2 GlRenderer::textSize(std::string_view text, const TextStyle& style) {
  return texts_->get(text, style).size;
}

bool GlRenderer::readPixels(PixelImage& out) const {
  if (lastViewport_.x <= 0 || lastViewport_.y <= 0) {
    Log::error("[render] no frame rendered yet to read back");
    return false;
  }
  const int w = lastViewport_.x;
  const int h = lastViewport_.y;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  while (gl::GetError() != GL_NO_ERROR) {
  }
  gl::ReadBuffer(GL_BACK);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  const GLenum error = gl::GetError();
  if (error != GL_NO_ERROR) {
    Log::error("[render] reading the framebuffer failed with GL error " + std::to_string(error));
    return false;
  }
  // GL rows start at the bottom of the screen; images start at the top.
  const size_t stride = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> row(stride);
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* top = out.rgba.data() + static_cast<size_t>(y) * stride;
    uint8_t* bottom = out.rgba.data() + static_cast<size_t>(h - 1 - y) * stride;
    std::memcpy(row.data(), top, stride);
    std::memcpy(top, bottom, stride);
    std::memcpy(bottom, row.data(), stride);
  }
  // The framebuffer's alpha is whatever blending left there; a screenshot is opaque.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

void GlRenderer::finish() const { gl::Finish(); }

bool GlRenderer::saveScreenshot(const std::string& path) const {
  PixelImage image;
  return readPixels(image) && savePng(image, path);
}

}  // namespace engine
