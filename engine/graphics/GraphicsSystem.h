#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/System.h"
#include "engine/render/DrawList.h"
#include "engine/render/Environment.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Letterbox.h"
#include "engine/render/MeshLibrary.h"

namespace engine {

struct RendererConfig;
class DecalRenderer;
class GlRenderer;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class SceneCamera;
class Window;
struct Screen;

/// How the world is shown.
struct GraphicsConfig {
  enum class Mode { Headless, Window, Offscreen };
  Mode mode = Mode::Headless;  ///< Headless draws nothing; Offscreen renders into a hidden window
  glm::ivec2 windowSize{0, 0}; ///< {0, 0}: the largest portrait size that fits the display
  bool vsync = true;
  int msaaSamples = 4;  ///< multisampling asked of the window (it falls back to none)
  std::string shaderCacheFolder;  ///< where linked programs are kept between runs (empty: none)
  /// The renderer starts on a helper thread, which takes the window's context, builds the
  /// programs and draws the backdrop once (GlRenderer::warmUpBackdrop), while the caller goes on
  /// building the scene; the context comes back at the first use of the renderer (renderer(),
  /// present()). After the first frame's swap, each program is drawn once (GlRenderer::warmUp).
  /// Off: the renderer starts inside the constructor.
  bool startRendererAside = false;
};

/// Keeps the scene's cameras and renderers (they register while enabled), advances particles in
/// game time, and each frame builds one draw list from them, which the interface adds its overlay
/// to before the frame is presented (a screenshot, if one is asked for, then the swap).
class GraphicsSystem final : public System {
 public:
  static constexpr int kOrder = 500;

  explicit GraphicsSystem(GraphicsConfig config = {}, Screen* screen = nullptr);
  ~GraphicsSystem() override;

  /// The world's graphics system, added headless when it has none yet.
  static GraphicsSystem& require(World& world);
  /// Adds a graphics system with `config` (and the step that presents its frames) to the world.
  static GraphicsSystem& install(World& world, GraphicsConfig config, Screen* screen);

  int order() const override { return kOrder; }
  void frameStep(World& world) override;
  void render(World& world) override;
  /// Draws the frame built by render() (with the overlay added since), screenshots and swaps.
  void present();

  /// Writes a PNG of the next presented frame. Returns false when nothing is rendered.
  bool requestScreenshot(const std::string& path);
  /// The last screenshot that was written (empty if none or it failed).
  const std::string& lastScreenshot() const { return lastScreenshot_; }

  /// True while the window's renderer starts or runs; false headless, without a window, or once
  /// the renderer failed to start.
  bool rendering() const { return renderer_ != nullptr || starting_.valid(); }
  Window* window() const { return window_.get(); }
  /// The renderer, with its context current on the calling thread (the main one); waits for it
  /// first when it is starting aside. Null when nothing is drawn.
  GlRenderer* renderer();
  DrawList& drawList() { return list_; }
  /// Size of the canvas the game is drawn on, in pixels: the portrait part of the window's
  /// drawable area (see canvas()), or the screen's size when nothing is drawn.
  glm::vec2 viewportSize() const;
  /// Where the canvas sits in the window's drawable area: the largest portrait rectangle of the
  /// reference aspect, centred; the bars beside it stay dark. The whole screen when headless.
  CanvasRect canvas() const;
  Environment& environment() { return environment_; }
  const FrameStats& lastStats() const { return stats_; }
  SceneCamera* mainCamera() const;

  /// The matrix a renderer's unit mesh is drawn with (its object's transform, then its mesh offset,
  /// rotation and scale).
  static glm::mat4 modelMatrix(const MeshRenderer& r);
  /// Appends the world positions of the vertices `r` draws (its mesh as placed this frame), for
  /// measuring what a renderer covers; a merged renderer's parts all come with the first of them.
  /// Works headless too: meshes live on the CPU.
  void appendWorldVertices(MeshRenderer& r, std::vector<glm::vec3>& out);
  const MeshLibrary& meshes() const { return meshes_; }

  void add(SceneCamera& c);
  void remove(SceneCamera& c);
  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  void add(LineRenderer& r);
  void remove(LineRenderer& r);
  void add(ParticleSystem& p);
  void remove(ParticleSystem& p);
  void add(DecalRenderer& d);
  void remove(DecalRenderer& d);

 private:
  MeshId meshFor(MeshRenderer& r);
  /// The renderer's own shape, ignoring merging.
  MeshId shapeOf(MeshRenderer& r);
  /// The one mesh of the merged renderers of `first`'s object.
  MeshId buildMerged(MeshRenderer& first);
  /// A spinning saw blade: a translucent blur over its teeth and a glint on its rim, where the
  /// light catches it; nothing for a blade that stands still.
  void drawSpin(MeshRenderer& r, const glm::mat4& model, float dt, float time);

  /// What the helper thread hands back: whether it had the context and started the renderer.
  struct RendererStart {
    bool hadContext = false;
    bool started = false;
    std::string error;  ///< why the helper could not have the context
  };
  RendererConfig rendererConfig() const;
  /// The helper thread's part: takes the window's context, starts the renderer (its first meshes
  /// from `meshes`, a copy of the library), draws the backdrop once and lets the context go.
  static RendererStart startAside(Window* window, GlRenderer* renderer, RendererConfig config, MeshLibrary meshes);
  /// Makes the renderer in this thread (failure logged: then nothing is drawn).
  void startRendererHere();
  /// Waits for the renderer starting aside and takes the context back; nothing when none is.
  void finishStart();

  GraphicsConfig config_;
  Screen* screen_;
  std::unique_ptr<Window> window_;
  MeshLibrary meshes_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<GlRenderer> unstarted_;  ///< the renderer while it starts aside
  std::future<RendererStart> starting_;
  bool warmUpDue_ = false;  ///< started aside: each program is drawn once after the first frame
  Environment environment_;
  DrawList list_;
  FrameStats stats_;
  std::vector<SceneCamera*> cameras_;
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<LineRenderer*> lines_;
  std::vector<ParticleSystem*> particles_;
  std::vector<DecalRenderer*> decals_;
  std::vector<glm::vec3> scratchPoints_;
  std::vector<size_t> scratchPieceEnds_;
  std::vector<glm::vec3> scratchOutline_;
  MeshId sawBlur_;
  std::string screenshotPath_;
  std::string lastScreenshot_;
  bool built_ = false;
};

}  // namespace engine
