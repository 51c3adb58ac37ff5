#include "engine/graphics/GraphicsSystem.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/render/GlRenderer.h"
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
  RendererConfig rc;
  rc.shaderCacheFolder = config_.shaderCacheFolder;
  renderer_ = GlRenderer::create(meshes_, rc);
  if (!renderer_) {
    Log::error("graphics: no OpenGL 3.3 renderer; running without drawing");
    window_.reset();
  }
}

GraphicsSystem::~GraphicsSystem() {
  renderer_.reset();  // inside the window's context, before the window goes
  window_.reset();
}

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
  if (screen_) return {{0, 0}, glm::max(glm::ivec2(screen_->width, screen_->height), glm::ivec2(1))};
  return {{0, 0}, {kPortraitAspectWidth, kPortraitAspectHeight}};
}

glm::vec2 GraphicsSystem::viewportSize() const { return glm::vec2(canvas().size); }

SceneCamera* GraphicsSystem::mainCamera() const {
  SceneCamera* best = nullptr;
  for (SceneCamera* c : cameras_) {
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

void GraphicsSystem::add(SceneCamera& c) { cameras_.push_back(&c); }
void GraphicsSystem::remove(SceneCamera& c) { removeFrom(cameras_, &c); }
void GraphicsSystem::add(MeshRenderer& r) { meshRenderers_.push_back(&r); }
void GraphicsSystem::remove(MeshRenderer& r) { removeFrom(meshRenderers_, &r); }
void GraphicsSystem::add(LineRenderer& r) { lines_.push_back(&r); }
void GraphicsSystem::remove(LineRenderer& r) { removeFrom(lines_, &r); }
void GraphicsSystem::add(ParticleSystem& p) { particles_.push_back(&p); }
void GraphicsSystem::remove(ParticleSystem& p) { removeFrom(particles_, &p); }

void GraphicsSystem::frameStep(World& world) {
  const float dt = world.time().deltaTime;
  for (ParticleSystem* p : particles_) p->simulate(dt);
}

MeshId GraphicsSystem::meshFor(MeshRenderer& r) {
  if (r.mesh_) return r.mesh_;
  switch (r.primitive) {
    case Primitive::SawDisc: r.mesh_ = meshes_.sawDisc(r.sawTeeth); break;
    default: r.mesh_ = meshes_.primitive(r.primitive); break;
  }
  return r.mesh_;
}

glm::mat4 GraphicsSystem::modelMatrix(const MeshRenderer& r) {
  return glm::translate(r.transform().localToWorldMatrix(), r.meshOffset) *
         glm::mat4_cast(glm::quat(glm::radians(r.meshRotation))) * glm::scale(glm::mat4(1.0f), r.meshScale);
}

void GraphicsSystem::appendWorldVertices(MeshRenderer& r, std::vector<glm::vec3>& out) {
  const MeshData* data = meshes_.find(meshFor(r));
  if (!data) return;
  const glm::mat4 model = modelMatrix(r);
  for (const MeshVertex& v : data->vertices) out.push_back(glm::vec3(model * glm::vec4(v.position, 1.0f)));
}

void GraphicsSystem::render(World& world) {
  if (window_ && screen_) {
    const glm::ivec2 s = canvas().size;
    screen_->width = s.x;
    screen_->height = s.y;
  }
  list_.clear();
  built_ = false;
  if (!renderer_) return;
  for (MeshRenderer* r : meshRenderers_) {
    if (r->visibleWith && !r->visibleWith->enabled()) continue;
    const glm::mat4 model = modelMatrix(*r);
    const MeshId mesh = meshFor(*r);
    for (const auto& m : r->sharedMaterials()) list_.mesh(mesh, model, *m);
  }
  for (LineRenderer* l : lines_) {
    l->worldPoints(scratchPoints_);
    list_.polyline(scratchPoints_, l->width, l->color);
  }
  for (ParticleSystem* p : particles_) {
    for (const ParticleSystem::Live& q : p->particles()) {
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
  built_ = true;
  (void)world;
}

void GraphicsSystem::present() {
  if (!renderer_ || !window_ || !built_) return;
  SceneCamera* cam = mainCamera();
  const CanvasRect area = canvas();
  const glm::vec2 size(area.size);
  Camera view = cam ? cam->view(size) : Camera::lookAt({0, 0, 30}, {0, 0, 0}, {0, 1, 0}, glm::radians(40.0f),
                                                       size.x / std::max(size.y, 1.0f), 0.3f, 200.0f);
  renderer_->setEnvironment(environment_);
  stats_ = renderer_->render(list_, view, area, window_->drawableSize());
  if (!screenshotPath_.empty()) {
    if (renderer_->saveScreenshot(screenshotPath_)) {
      lastScreenshot_ = screenshotPath_;
      Log::info("graphics: screenshot written to " + screenshotPath_);
    } else {
      Log::error("graphics: could not write the screenshot " + screenshotPath_);
    }
    screenshotPath_.clear();
  }
  window_->swap();
}

bool GraphicsSystem::requestScreenshot(const std::string& path) {
  if (!renderer_) return false;
  screenshotPath_ = path;
  return true;
}

}  // namespace engine
