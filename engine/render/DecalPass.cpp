/*
 * Turns the decals of one kind into instance records and draws them as camera-facing quads. Each
 * draw() handles either shadows or glints, so a frame with both needs two calls, after a single
 * init().
 */
#include "engine/render/DecalPass.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

#include "engine/render/GlApi.h"
#include "engine/render/LineBuilder.h"
#include "engine/render/LookShaders.h"

namespace engine {

bool DecalPass::init(const ShaderCache* cache) {
  program_.set("decal", shaders::kDecalVertex, shaders::kDecalFragment, cache);
  // These counts, types and offsets must follow the fields of Instance; the colour travels as four
  // bytes packed into one integer.
  quads_.create(sizeof(Instance),
                {{4, GL_FLOAT, offsetof(Instance, centerSize)},
                 {4, GL_UNSIGNED_BYTE, offsetof(Instance, color)},
                 {4, GL_FLOAT, offsetof(Instance, shape)}},
                64);
  instances_.reserve(64);
  // The shader is not built yet, so a build failure shows only in draw(), which then draws
  // nothing.
  return true;
}

void DecalPass::draw(const DrawList& list, const FrameContext& frame, bool glints, FrameStats& stats) {
  instances_.clear();
  const Decal::Kind wanted = glints ? Decal::Kind::Glint : Decal::Kind::ContactShadow;
  for (const Decal& d : list.decals()) {
    if (d.kind != wanted) continue;
    instances_.push_back({{d.position.x, d.position.y, d.position.z, d.size},
                          packColor(d.color),
                          {glints ? 1.0f : 0.0f, d.depthShare, d.rotation, 0.0f}});
  }
  // Leaving before use() means a list without this kind neither triggers the shader build nor
  // changes GL state.
  if (instances_.empty()) return;
  if (!program_.use(frame)) return;
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  // The source is added in full and the surface keeps 1 - alpha: black at alpha 0.4 leaves 60% of
  // it, while alpha 0 purely adds light.
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Glints are light: they show over what stands in front of their centre too.
  if (glints) gl::Disable(GL_DEPTH_TEST);
  quads_.draw(instances_.data(), instances_.size());
  gl::DepthMask(GL_TRUE);
  ++stats.drawCalls;
}

}  // namespace engine
