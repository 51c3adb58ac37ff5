/*
 * Turns the enabled renderers, cameras, lines, particles and decals of a world into one draw list
 * per frame and shows it in a window. Components register themselves in plain lists; render()
 * fills the draw list from them, and a second system calls present() later in the same pass to
 * draw and swap. The renderer may start on a helper thread that borrows the GL context, so code
 * that needs the renderer goes through finishStart() first. Without a window or renderer the scene
 * still runs, and sizes come from the Screen or a fixed portrait shape.
 */
#include "engine/graphics/GraphicsSystem.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <system_error>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/graphics/DecalRenderer.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Window.h"

namespace engine {

namespace {
// Presents after the interface has added its overlay to the frame's draw list.
class GraphicsPresenter final : public System {
 public:
  explicit GraphicsPresenter(GraphicsSystem& g) : g_(g) {}
  int order() const override { return 900; }
  void render(World&) override { g_.present(); }

 private:
  GraphicsSystem& g_;
};

// A blade turning faster than this (radians per second) shows its blur and glint.
constexpr float kBlurSpin = 2.0f;

// How far behind a line its outline is drawn: enough to lose no depth test to the line itself.
constexpr float kLineOutlineDepth = 0.06f;

template <class T>
void removeFrom(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}
}  // namespace

GraphicsSystem::GraphicsSystem(GraphicsConfig config, Screen* screen) : config_(config), screen_(screen) {
  list_.reserve(256, 1024, 1024, 256, 4096);
  if (config_.mode == GraphicsConfig::Mode::Headless) return;
  WindowConfig wc;
  wc.size = config_.windowSize;
  wc.hidden = config_.mode == GraphicsConfig::Mode::Offscreen;
  wc.vsync = config_.vsync && config_.mode == GraphicsConfig::Mode::Window;
  wc.msaaSamples = config_.msaaSamples;
  window_ = Window::create(wc);
  if (!window_) {
    Log::error("graphics: no window could be opened; running without drawing");
    return;
  }
  if (!config_.startRendererAside) {
    startRendererHere();
    return;
  }
  std::string error;
  // A GL context can be current on one thread at a time, so it has to be let go here before the
  // helper can take it.
  if (!window_->releaseCurrent(&error)) {
    Log::info("graphics: the renderer starts on this thread (" + error + ")");
    startRendererHere();
    return;
  }
  // The helper is the only thread with the context until finishStart() takes it back. It reads
  // its own copy of the mesh library: the scene may add meshes to this one meanwhile. The
  // renderer is made here; its texts are this thread's (present() prepares them while waiting).
  unstarted_ = GlRenderer::createUnstarted(meshes_, rendererConfig());
  try {
    // The helper gets raw pointers to the window and the unstarted renderer, so both members must
    // stay in place until finishStart() has collected the result.
    starting_ = std::async(std::launch::async, startAside, window_.get(), unstarted_.get(), rendererConfig(), meshes_);
  } catch (const std::system_error& e) {
    Log::info(std::string("graphics: no helper thread for the renderer's start (") + e.what() + "); starting it here");
    unstarted_.reset();
    // The context was already released above, so it has to be made current again before the
    // renderer can start on this thread.
    if (window_->makeCurrent()) {
      startRendererHere();
    } else {
      window_.reset();
    }
  }
}

// Runs on the helper thread and touches only its arguments, never the system's members. The result
// keeps two failures apart: without hadContext the start can be tried again on the main thread,
// while a start that failed with the context is final.
GraphicsSystem::RendererStart GraphicsSystem::startAside(Window* window, GlRenderer* renderer, RendererConfig config,
                                                         MeshLibrary meshes) {
  RendererStart start;
  if (!window->makeCurrent(&start.error)) return start;
  start.hadContext = true;
  // Points at this call's own copy of the meshes, which lives until the helper's work is done.
  config.firstMeshes = &meshes;
  start.started = renderer->start(config);
  if (start.started) renderer->warmUpBackdrop();
  // Released whether or not the start succeeded, because finishStart() can only take the context
  // once this thread has let it go.
  window->releaseCurrent();
  return start;
}

GraphicsSystem::~GraphicsSystem() {
  // Waits for the helper, which may still be using the window and the unstarted renderer that are
  // about to go.
  finishStart();
  renderer_.reset();  // inside the window's context, before the window goes
  window_.reset();
}

RendererConfig GraphicsSystem::rendererConfig() const {
  RendererConfig rc;
  rc.shaderCacheFolder = config_.shaderCacheFolder;
  return rc;
}

// Needs the context current on the calling thread. On failure the window is dropped too, so
// canvas() falls back to the Screen and present() returns early.
void GraphicsSystem::startRendererHere() {
  renderer_ = GlRenderer::create(meshes_, rendererConfig());
  if (!renderer_) {
    Log::error("graphics: no OpenGL 3.3 renderer; running without drawing");
    window_.reset();
  }
}

// Collects the helper's result, blocking until it is ready, and brings the context back to this
// thread. The future is no longer valid after get(), so the work happens once and later calls
// return at once. The context is checked first because every other branch creates, destroys or
// uses GL objects on this thread.
void GraphicsSystem::finishStart() {
  if (!starting_.valid()) return;
  const RendererStart start = starting_.get();
  if (!window_->makeCurrent()) {
    // The renderer's objects live in a context this thread cannot have: nothing can be drawn,
    // and they go with the context when the window closes.
    static_cast<void>(unstarted_.release());
    Log::error("graphics: the GL context did not come back from the renderer's start; running without drawing");
    window_.reset();
    return;
  }
  if (!start.hadContext) {
    Log::info("graphics: the renderer could not start on a helper thread (" + start.error + "); starting it here");
    unstarted_.reset();
    startRendererHere();
    return;
  }
  if (!start.started) {
    unstarted_.reset();
    Log::error("graphics: no OpenGL 3.3 renderer; running without drawing");
    window_.reset();
    return;
  }
  renderer_ = std::move(unstarted_);
  // Set only after a start on the helper; present() does the remaining warm-up once the first
  // frame is on the screen.
  warmUpDue_ = true;
}

GlRenderer* GraphicsSystem::renderer() {
  finishStart();
  return renderer_.get();
}

// Lets a component enabled in a world without graphics install them on demand, with the default
// configuration and whatever Screen the world provides, which may be null.
GraphicsSystem& GraphicsSystem::require(World& world) {
  if (GraphicsSystem* g = world.system<GraphicsSystem>()) return *g;
  return install(world, GraphicsConfig{}, world.service<Screen>());
}

GraphicsSystem& GraphicsSystem::install(World& world, GraphicsConfig config, Screen* screen) {
  GraphicsSystem& g = world.addSystem<GraphicsSystem>(config, screen);
  world.addSystem<GraphicsPresenter>(g);
  return g;
}

CanvasRect GraphicsSystem::canvas() const {
  if (window_) return letterbox(window_->drawableSize());
  // Raised to at least 1 by 1, so a Screen with no size yet cannot lead to a division by zero in
  // an aspect ratio.
  if (screen_) return {{0, 0}, glm::max(glm::ivec2(screen_->width, screen_->height), glm::ivec2(1))};
  return {{0, 0}, {kPortraitAspectWidth, kPortraitAspectHeight}};
}

glm::vec2 GraphicsSystem::viewportSize() const { return glm::vec2(canvas().size); }

// The lowest depth wins, and the strict comparison gives a tie to the camera added first: depths
// 0, -1, -1 pick the second. Null when no camera is registered.
SceneCamera* GraphicsSystem::mainCamera() const {
  SceneCamera* best = nullptr;
  for (SceneCamera* c : cameras_) {
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

// The lists hold plain pointers in the order of adding, which is also the order in which render()
// visits them. A component must be removed before it is destroyed; removing one that is not listed
// does nothing.
void GraphicsSystem::add(SceneCamera& c) { cameras_.push_back(&c); }
void GraphicsSystem::remove(SceneCamera& c) { removeFrom(cameras_, &c); }
void GraphicsSystem::add(MeshRenderer& r) { meshRenderers_.push_back(&r); }
void GraphicsSystem::remove(MeshRenderer& r) { removeFrom(meshRenderers_, &r); }
void GraphicsSystem::add(LineRenderer& r) { lines_.push_back(&r); }
void GraphicsSystem::remove(LineRenderer& r) { removeFrom(lines_, &r); }
void GraphicsSystem::add(ParticleSystem& p) { particles_.push_back(&p); }
void GraphicsSystem::remove(ParticleSystem& p) { removeFrom(particles_, &p); }
void GraphicsSystem::add(DecalRenderer& d) { decals_.push_back(&d); }
void GraphicsSystem::remove(DecalRenderer& d) { removeFrom(decals_, &d); }

void GraphicsSystem::frameStep(World& world) {
  const float dt = world.time().deltaTime;
  for (ParticleSystem* p : particles_) p->simulate(dt);
}

// Resolves a renderer's mesh on first use and keeps the answer in the renderer. Of the parts
// marked merge on one object, the first in component order builds and owns the joint mesh and the
// others are flagged as merged away: with A, B and C, A draws all three, and B and C return an
// empty id.
MeshId GraphicsSystem::meshFor(MeshRenderer& r) {
  if (r.mesh_ || r.mergedAway_) return r.mesh_;
  if (r.merge) {
    std::vector<MeshRenderer*> parts;
    r.gameObject().getComponents(parts);
    for (MeshRenderer* p : parts) {
      if (!p->merge) continue;
      if (p != &r) {
        r.mergedAway_ = true;  // an earlier renderer of the object draws this one
        return {};
      }
      break;
    }
    r.mesh_ = buildMerged(r);
    r.mergeOwner_ = static_cast<bool>(r.mesh_);
    return r.mesh_;
  }
  return r.mesh_ = shapeOf(r);
}

// Bakes all merge parts of the object into one mesh in the object's own space. One material has to
// serve them all, so each part's colour moves into its vertices and the material turns white. The
// outline is the widest of the parts, its colour comes from the last outlined part, and one shadow
// caster makes the whole mesh cast.
MeshId GraphicsSystem::buildMerged(MeshRenderer& first) {
  std::vector<MeshRenderer*> parts;
  first.gameObject().getComponents(parts);
  MeshData merged;
  first.mergedMaterial_ = first.sharedMaterials().empty() ? Material{} : *first.sharedMaterials().front();
  first.mergedMaterial_.color = glm::vec4(1.0f);
  first.mergedMaterial_.outline = 0.0f;
  first.mergedMaterial_.castsShadow = false;
  for (MeshRenderer* p : parts) {
    if (!p->merge) continue;
    const MeshData* shape = meshes_.find(shapeOf(*p));
    if (!shape) continue;
    const Material part = p->sharedMaterials().empty() ? Material{} : *p->sharedMaterials().front();
    const glm::mat4 place = glm::translate(glm::mat4(1.0f), p->meshOffset) *
                            glm::mat4_cast(glm::quat(glm::radians(p->meshRotation))) *
                            glm::scale(glm::mat4(1.0f), p->meshScale);
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: with
    // scale (2, 1, 1), the normal direction (1, 1, 0) becomes (0.5, 1, 0) before normalising.
    const glm::mat3 turnNormal = glm::transpose(glm::inverse(glm::mat3(place)));
    // Alpha is not opacity here: it marks whether the vertex belongs to an outlined part, since
    // the merged material has a single outline width.
    const glm::vec4 color(glm::vec3(part.color), part.outline > 0.0f ? 1.0f : 0.0f);
    // Shifts the part's indices past the vertices already merged: after a first part of 24
    // vertices, index 0 of the second becomes 24.
    const uint32_t base = static_cast<uint32_t>(merged.vertices.size());
    for (const MeshVertex& v : shape->vertices) {
      merged.vertices.push_back(
          {glm::vec3(place * glm::vec4(v.position, 1.0f)), glm::normalize(turnNormal * v.normal), color});
    }
    for (uint32_t i : shape->indices) merged.indices.push_back(base + i);
    first.mergedMaterial_.outline = std::max(first.mergedMaterial_.outline, part.outline);
    if (part.outline > 0.0f) first.mergedMaterial_.outlineColor = part.outlineColor;
    first.mergedMaterial_.castsShadow = first.mergedMaterial_.castsShadow || part.castsShadow;
  }
  if (merged.indices.empty()) return {};
  return meshes_.add(std::move(merged), first.gameObject().name() + " (merged)");
}

// Picks the library mesh for the renderer's primitive. A radius or segment count of zero or less
// selects the stock shape, except that a capsule with its own radius falls back to 32 segments.
MeshId GraphicsSystem::shapeOf(MeshRenderer& r) {
  MeshId shape;
  switch (r.primitive) {
    case Primitive::SawDisc: shape = meshes_.sawDisc(r.sawTeeth); break;
    case Primitive::Capsule:
      shape = r.capsuleRadius > 0.0f
                  ? meshes_.capsule(r.capsuleRadius, r.capsuleHeight, r.segments > 0 ? r.segments : 32)
                  : meshes_.primitive(Primitive::Capsule);
      break;
    case Primitive::Sphere:
      shape = r.segments > 0 ? meshes_.sphere(r.segments) : meshes_.primitive(Primitive::Sphere);
      break;
    default: shape = meshes_.primitive(r.primitive); break;
  }
  return shape;
}

// Relies on mergeOwner_, which meshFor() sets, so callers resolve the mesh first. For an unmerged
// mesh the scale applies first, then the rotation in degrees, then the offset, then the object's
// transform: x = 0.5 with scale 2 and offset 1 lands at 2 in object space.
glm::mat4 GraphicsSystem::modelMatrix(const MeshRenderer& r) {
  // A merged mesh holds its parts already placed inside the object.
  if (r.mergeOwner_) return r.transform().localToWorldMatrix();
  return glm::translate(r.transform().localToWorldMatrix(), r.meshOffset) *
         glm::mat4_cast(glm::quat(glm::radians(r.meshRotation))) * glm::scale(glm::mat4(1.0f), r.meshScale);
}

void GraphicsSystem::appendWorldVertices(MeshRenderer& r, std::vector<glm::vec3>& out) {
  const MeshData* data = meshes_.find(meshFor(r));  // a merged part is in its first part's mesh
  if (!data) return;
  const glm::mat4 model = modelMatrix(r);
  for (const MeshVertex& v : data->vertices) out.push_back(glm::vec3(model * glm::vec4(v.position, 1.0f)));
}

// Rebuilds the draw list from the registered components; nothing reaches the screen until
// present(). built_ stays false on the early return, which makes present() skip the frame.
void GraphicsSystem::render(World& world) {
  if (window_ && screen_) {
    const glm::ivec2 s = canvas().size;
    screen_->width = s.x;
    screen_->height = s.y;
  }
  list_.clear();
  built_ = false;
  if (!rendering()) return;
  for (MeshRenderer* r : meshRenderers_) {
    if (r->visibleWith && !r->visibleWith->enabled()) continue;
    const MeshId mesh = meshFor(*r);
    // Tested after meshFor(), because that call is what sets the flag.
    if (r->mergedAway_) continue;
    const glm::mat4 model = modelMatrix(*r);
    if (r->mergeOwner_) {
      list_.mesh(mesh, model, r->mergedMaterial_);
      continue;
    }
    for (const auto& m : r->sharedMaterials()) list_.mesh(mesh, model, *m);
    if (r->primitive == Primitive::SawDisc) drawSpin(*r, model, world.time().deltaTime, static_cast<float>(world.time().time));
  }
  const SceneCamera* camera = mainCamera();
  // The fallback eye matches the default camera in present(), so outlines are pushed away from the
  // point the frame is really seen from.
  const glm::vec3 eye = camera ? camera->transform().position() : glm::vec3(0.0f, 0.0f, 30.0f);
  for (LineRenderer* l : lines_) {
    l->worldPieces(scratchPoints_, scratchPieceEnds_);
    size_t first = 0;
    // All pieces lie end to end in scratchPoints_, and each entry is the index just past its
    // piece: ends 3 and 5 mean points 0 to 2 and 3 to 4.
    for (const size_t end : scratchPieceEnds_) {
      const std::span<const glm::vec3> piece(scratchPoints_.data() + first, end - first);
      first = end;
      if (l->outlineWidth > 0.0f && piece.size() > 1) {
        // The edge goes first, a little farther from the camera, so the line covers all but its rim.
        scratchOutline_.clear();
        for (const glm::vec3& p : piece) {
          const glm::vec3 away = p - eye;
          const float len = glm::length(away);
          scratchOutline_.push_back(len > 1e-4f ? p + away / len * kLineOutlineDepth : p);
        }
        list_.polyline(scratchOutline_, l->width + 2.0f * l->outlineWidth, l->outlineColor);
      }
      list_.polyline(piece, l->width, l->color);
    }
  }
  for (ParticleSystem* p : particles_) {
    for (const ParticleSystem::Live& q : p->particles()) {
      // A particle without a positive lifetime counts as finished and takes its end size.
      // Otherwise the size runs linearly: with a factor of 0.5, half way through life gives 0.75
      // of the start size.
      const float t = q.life > 0 ? std::clamp(q.age / q.life, 0.0f, 1.0f) : 1.0f;
      Particle out;
      out.position = q.position;
      out.size = q.size * (1.0f + (p->endSizeFactor - 1.0f) * t);
      out.color = q.color;
      out.rotation = q.spin;
      out.shape = p->square ? ParticleShape::Square : ParticleShape::Round;
      list_.particle(out);
    }
  }
  for (DecalRenderer* d : decals_) {
    if (d->visible) list_.decal(d->decal);
  }
  built_ = true;
}

// Estimates how fast the disc turns from its rotation in successive frames and, above kBlurSpin,
// adds a translucent ring and a flickering glint. The rate is updated before the threshold test,
// so it keeps following slow blades too.
void GraphicsSystem::drawSpin(MeshRenderer& r, const glm::mat4& model, float dt, float time) {
  const glm::quat now = r.transform().rotation();
  if (r.rotationSeen_ && dt > 0.0f) {
    // A quaternion and its negative are the same rotation, hence abs; min keeps rounding from
    // pushing acos out of its domain. The result is the shorter way round, at most half a turn.
    const float turned = 2.0f * std::acos(std::min(std::abs(glm::dot(now, r.lastRotation_)), 1.0f));
    // Closes part of the gap to the measured rate, smoothing out jumps: a fifth of it at 60 frames
    // per second, all of it once a frame lasts a twelfth of a second.
    r.spinRate_ += (turned / dt - r.spinRate_) * std::min(1.0f, dt * 12.0f);
  }
  r.lastRotation_ = now;
  r.rotationSeen_ = true;
  if (r.spinRate_ < kBlurSpin || r.sharedMaterials().empty()) return;
  // Fades the effect in from 0 at 2 radians per second to full strength at 8; a rate of 5 gives
  // 0.5.
  const float amount = std::min((r.spinRate_ - kBlurSpin) / 6.0f, 1.0f);
  if (!sawBlur_) sawBlur_ = meshes_.add(makeRing(0.38f, 0.5f), "saw blur");
  Material blur = *r.sharedMaterials().front();
  blur.color = glm::vec4(glm::mix(glm::vec3(blur.color), glm::vec3(0.45f, 0.47f, 0.52f), 0.5f), 0.45f * amount);
  blur.outline = 0.0f;
  list_.mesh(sawBlur_, model, blur);
  // The glint sits where the light meets the rim (up and to the right, towards the light), and
  // flickers as the teeth run through it.
  const glm::vec3 centre(model[3]);
  // The length of the model's x axis is the disc's scaled width, taking the mesh as one unit wide:
  // scale 2 gives radius 1.
  const float radius = 0.5f * glm::length(glm::vec3(model[0]));
  const glm::vec3 toLight = glm::normalize(-environment_.lightDirection);
  glm::vec2 side(toLight.x, toLight.y);
  // A light shining straight along z has no sideways direction to normalise, so the glint goes to
  // the top.
  side = glm::length(side) > 1e-4f ? glm::normalize(side) : glm::vec2(0.0f, 1.0f);
  Decal glint;
  glint.kind = Decal::Kind::Glint;
  glint.position = centre + glm::vec3(side * radius * 0.78f, radius * 0.2f);
  glint.size = radius * 0.9f;
  // The sine swings the factor between 0.1 and 1, so the glint dims without quite vanishing.
  glint.color = glm::vec4(1.0f, 0.98f, 0.9f, amount * (0.55f + 0.45f * std::sin(time * 23.0f)));
  glint.rotation = time * 1.5f;
  list_.decal(glint);
}

// Draws the list that render() built, then swaps. If the helper is still starting the renderer,
// the frame's texts are prepared on this thread before finishStart() blocks, so the wait is put to
// use.
void GraphicsSystem::present() {
  if (starting_.valid() && built_) unstarted_->prepareTexts(list_);
  finishStart();
  if (!renderer_ || !window_ || !built_) return;
  SceneCamera* cam = mainCamera();
  const CanvasRect area = canvas();
  const glm::vec2 size(area.size);
  Camera view = cam ? cam->view(size) : Camera::lookAt({0, 0, 30}, {0, 0, 0}, {0, 1, 0}, glm::radians(40.0f),
                                                       size.x / std::max(size.y, 1.0f), 0.3f, 200.0f);
  renderer_->setEnvironment(environment_);
  stats_ = renderer_->render(list_, view, area, window_->drawableSize());
  // Comes before the swap, after which OpenGL leaves the back buffer's contents undefined.
  if (!screenshotPath_.empty()) {
    if (renderer_->saveScreenshot(screenshotPath_)) {
      lastScreenshot_ = screenshotPath_;
      Log::info("graphics: screenshot written to " + screenshotPath_);
    } else {
      Log::error("graphics: could not write the screenshot " + screenshotPath_);
    }
    // Cleared after a failure as well, so each request gets one attempt instead of an error every
    // frame.
    screenshotPath_.clear();
  }
  window_->swap();
  // The first frame compiled what it shows; the kinds of item it did not show get their code
  // now, while the screen holds it, rather than in the frame where each first appears.
  if (warmUpDue_) {
    warmUpDue_ = false;
    renderer_->warmUp(meshes_);
  }
}

// Only stores the path; present() writes the file with the next frame it draws. True means the
// request was taken, not that a file exists, and a second request before that frame replaces the
// first.
bool GraphicsSystem::requestScreenshot(const std::string& path) {
  if (!rendering()) return false;
  screenshotPath_ = path;
  return true;
}

}  // namespace engine
