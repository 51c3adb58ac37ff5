#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/BackgroundPass.h"
#include "engine/render/DecalPass.h"
#include "engine/render/DropShadowPass.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Environment.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Image.h"
#include "engine/render/Letterbox.h"
#include "engine/render/LinePass.h"
#include "engine/render/MeshId.h"
#include "engine/render/MeshPass.h"
#include "engine/render/OutlinePass.h"
#include "engine/render/OverlayPass.h"
#include "engine/render/ParticlePass.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextStyle.h"
#include "engine/render/TextureStore.h"

namespace engine {

class MeshLibrary;

/// Start-up choices of the renderer.
struct RendererConfig {
  std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  /// Texts with characters the two fonts above lack (Chinese, Japanese) use this one.
  std::string fallbackFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  /// Text textures kept beyond those drawn in the current frame.
  size_t textCacheCapacity = 256;
  /// Where linked programs are kept between runs (empty: compiled at every start).
  std::string shaderCacheFolder;
  /// A copy of the renderer's mesh library to upload the first meshes from, for a renderer
  /// started on one thread while another may be adding to the library (null: the library).
  const MeshLibrary* firstMeshes = nullptr;
};

/// The OpenGL 3.3 backend: draws a DrawList (backdrop, lit meshes, lines, particles, then the
/// 2D overlay) into the current context's default framebuffer. Lives inside one Window's
/// context and must be destroyed before it.
class GlRenderer {
 public:
  /// Loads GL, compiles the shaders and opens the fonts. nullptr (logged) when there is no
  /// usable GL 3.3 context or a shader fails. `meshes` must outlive the renderer.
  static std::unique_ptr<GlRenderer> create(const MeshLibrary& meshes, const RendererConfig& config = {});
  /// create() in two steps, for a renderer started on another thread than the one that draws:
  /// this one needs no GL, start() then does the rest on the thread that has the context.
  /// Between the two, prepareTexts() may run on the drawing thread (it touches nothing start()
  /// and warmUp() do).
  static std::unique_ptr<GlRenderer> createUnstarted(const MeshLibrary& meshes, const RendererConfig& config = {});
  /// Loads GL, compiles the shaders and uploads the first meshes; false (logged) when there is
  /// no usable GL 3.3 context or a shader fails (the renderer must not draw then).
  bool start(const RendererConfig& config);
  /// Rasterizes the texts of `list` that are not held yet, without GL (TextCache::prepare): a
  /// thread waiting for the context does the text part of its first frame meanwhile.
  void prepareTexts(const DrawList& list);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Draws one frame into a viewport of `viewport` pixels (the window's drawable size).
  /// Does not swap: read pixels, if wanted, before Window::swap().
  FrameStats render(const DrawList& list, const Camera& camera, glm::ivec2 viewport);
  /// Draws one frame into `canvas`, a part of a framebuffer of `framebuffer` pixels; the rest of
  /// it (the letterbox bars) is cleared to `barColor`. Screenshots read the whole framebuffer.
  FrameStats render(const DrawList& list, const Camera& camera, const CanvasRect& canvas, glm::ivec2 framebuffer,
                    glm::vec3 barColor = glm::vec3(0.0f));

  /// Light and backdrop used from the next render() on.
  void setEnvironment(const Environment& environment) { environment_ = environment; }
  const Environment& environment() const { return environment_; }

  /// Image textures for the overlay: sprites and raw textures (see TextureStore).
  TextureId createTexture(int width, int height, std::span<const uint8_t> rgba, const std::string& name);
  TextureId loadTexture(const std::string& path);
  void destroyTexture(TextureId id);
  glm::ivec2 textureSize(TextureId id) const;

  /// Pixel size of a text as the overlay draws it at scale 1 (rasterizes it if not cached).
  glm::ivec2 textSize(std::string_view text, const TextStyle& style);
  /// Texts rasterized since start.
  uint64_t textRasterizations() const { return texts_->rasterizations(); }
  /// Text textures held right now.
  size_t cachedTexts() const { return texts_->size(); }

  /// Reads the frame just rendered (the back buffer), top row first. False (logged) on a GL error.
  bool readPixels(PixelImage& out) const;
  /// readPixels() written as a PNG file.
  bool saveScreenshot(const std::string& path) const;

  /// Waits until the GPU has drawn everything queued (timing and benchmarks only).
  void finish() const;

  /// Draws a few pixels in a corner of the framebuffer with each program (building those that
  /// wait for their first use), in the states and vertex layouts frames draw it with. A software
  /// driver generates a program's code for its draw state at the first draw in it; this moves
  /// that work to whichever thread calls it, and to when it calls it, instead of the first frame
  /// that shows each kind of item. The frame after it clears the whole framebuffer, and nothing
  /// else that frames read changes. `meshes` is the library or a copy of it that holds its
  /// built-in shapes.
  void warmUp(const MeshLibrary& meshes);
  /// warmUp() for what every frame draws first: the clear and the backdrop, which on a software
  /// driver is also the draw that pays for starting its code generator. The rest of a first
  /// frame's programs get their code in that frame.
  void warmUpBackdrop();

  /// The cache the programs were built with (null without a folder).
  const ShaderCache* shaderCache() const { return shaderCache_.get(); }

  /// The GL renderer string, for logs ("llvmpipe ..." under software rendering).
  const std::string& deviceName() const { return deviceName_; }

 private:
  explicit GlRenderer(const MeshLibrary& meshes) : meshes_(meshes) {}
  bool init(const RendererConfig& config);
  /// render() after the meshes are uploaded: the passes into `canvas` of the framebuffer.
  void drawPasses(const DrawList& list, const Camera& camera, const CanvasRect& canvas, glm::ivec2 framebuffer,
                  glm::vec3 barColor, FrameStats& stats);
  /// The warm-ups' drawPasses(): `list` into an 8 by 8 pixel corner, seen from a fixed camera.
  void drawPassesInCorner(const DrawList& list, FrameStats& stats);

  const MeshLibrary& meshes_;
  MeshId cube_;  ///< the library's box, whose shadows are drawn apart
  Environment environment_;
  FrameContext frame_;
  BackgroundPass background_;
  MeshPass meshPass_;
  OutlinePass outlinePass_;
  DropShadowPass dropShadowPass_;
  DecalPass decalPass_;
  LinePass linePass_;
  ParticlePass particlePass_;
  OverlayPass overlayPass_;
  TextureStore textures_;
  std::unique_ptr<TextCache> texts_;
  std::unique_ptr<ShaderCache> shaderCache_;
  glm::ivec2 lastViewport_{0, 0};
  std::string deviceName_;
};

}  // namespace engine
