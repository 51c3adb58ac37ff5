/*
 * Copies library meshes into GL buffers and draws lists of items with them under one directional
 * light and a two-colour ambient. sync() must have run before draw() for a new mesh to show,
 * because items whose id is not uploaded are skipped. Each draw() call handles either the opaque
 * or the see-through items: it filters them into a list of indices, sorts that list, sets the
 * shared state once and then issues one GL call per visible item. The index and depth lists are
 * members only to reuse their memory between calls.
 */
#include "engine/render/MeshPass.h"

#include <glm/common.hpp>
#include <glm/exponential.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/GlApi.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/Shaders.h"

namespace engine {
namespace {

// Alpha 0.9995 still counts as opaque and 0.99 as see-through. The limit sits just under 1 so that
// rounding in a fade does not move a solid item to the blended draw.
constexpr float kOpaqueAlpha = 0.999f;

// Designers pick colours in sRGB; lighting adds light, which only works in linear values.
// The shader encodes with the same 2.2 power, so an unlit colour comes back unchanged.
glm::vec3 toLinear(glm::vec3 srgb) { return glm::pow(glm::clamp(srgb, 0.0f, 1.0f), glm::vec3(2.2f)); }

}  // namespace

// Deleting GL objects needs the context that made them, so the pass has to go before the context
// does.
MeshPass::~MeshPass() {
  for (GpuMesh& m : meshes_) {
    gl::DeleteVertexArrays(1, &m.vao);
    gl::DeleteBuffers(1, &m.vertexBuffer);
    gl::DeleteBuffers(1, &m.indexBuffer);
  }
}

bool MeshPass::init(const ShaderCache* cache) {
  if (!program_.build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, cache)) return false;
  uViewProj_ = program_.uniform("uViewProj");
  uModel_ = program_.uniform("uModel");
  uNormalMatrix_ = program_.uniform("uNormalMatrix");
  uColor_ = program_.uniform("uColor");
  uAlpha_ = program_.uniform("uAlpha");
  uEmissive_ = program_.uniform("uEmissive");
  uUnlit_ = program_.uniform("uUnlit");
  uToLight_ = program_.uniform("uToLight");
  uLight_ = program_.uniform("uLight");
  uSky_ = program_.uniform("uSky");
  uGround_ = program_.uniform("uGround");
  uRim_ = program_.uniform("uRim");
  uEye_ = program_.uniform("uEye");
  order_.reserve(256);
  depth_.reserve(256);
  return true;
}

// meshes_[k] holds the mesh with id k + 1, so the next id to upload is the current size plus one.
// With 6 uploaded and 8 in the library, the loop handles ids 7 and 8. An uploaded mesh is not
// looked at again.
void MeshPass::sync(const MeshLibrary& library) {
  while (meshes_.size() < library.count()) {
    const MeshData* data = library.find(MeshId{static_cast<uint32_t>(meshes_.size()) + 1});
    GpuMesh gpu;
    gl::GenVertexArrays(1, &gpu.vao);
    gl::GenBuffers(1, &gpu.vertexBuffer);
    gl::GenBuffers(1, &gpu.indexBuffer);
    // The vertex array must be bound first: it records the index buffer binding and the attribute
    // layout set below. Each attribute also remembers the vertex buffer bound at the time of its
    // pointer call.
    gl::BindVertexArray(gpu.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->vertices.size() * sizeof(MeshVertex)),
                   data->vertices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->indices.size() * sizeof(uint32_t)),
                   data->indices.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    // Unbound so that a later index buffer binding elsewhere does not replace the one recorded
    // here.
    gl::BindVertexArray(0);
    gpu.indexCount = static_cast<int>(data->indices.size());
    meshes_.push_back(gpu);
  }
}

void MeshPass::draw(std::span<const MeshItem> items, const FrameContext& frame, bool seeThrough, FrameStats& stats) {
  order_.clear();
  depth_.clear();
  for (uint32_t i = 0; i < items.size(); ++i) {
    const MeshItem& item = items[i];
    if (item.mesh.value == 0 || item.mesh.value > meshes_.size() || item.material.color.a <= 0.0f) continue;
    // Each item passes this test for exactly one value of seeThrough, so drawing with both values
    // covers the list without repeats.
    if ((item.material.color.a < kOpaqueAlpha) != seeThrough) continue;
    order_.push_back(i);
  }
  if (order_.empty()) return;

  if (seeThrough) {
    // Back to front by the depth of the item's origin in view space (more negative = farther).
    depth_.resize(items.size());
    for (uint32_t i : order_) depth_[i] = (frame.view * items[i].model[3]).z;
    // A depth of -10 sorts before -2, so the farther item is drawn first. Equal depths fall back
    // to submission order, since std::sort alone could swap them from frame to frame.
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      return depth_[a] != depth_[b] ? depth_[a] < depth_[b] : a < b;
    });
    gl::Enable(GL_BLEND);
    // These factors add the source colour as it is, so it has to arrive already multiplied by its
    // alpha.
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through items are still hidden by nearer opaque ones, but leave no depth that would hide
    // what is blended after them.
    gl::DepthMask(GL_FALSE);
  } else {
    // Grouping by mesh saves vertex array changes in the loop below.
    std::sort(order_.begin(), order_.end(), [&items](uint32_t a, uint32_t b) {
      return items[a].mesh.value != items[b].mesh.value ? items[a].mesh.value < items[b].mesh.value : a < b;
    });
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
  }
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);

  const Environment& env = frame.environment;
  program_.use();
  gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
  const float lightLen = glm::length(env.lightDirection);
  // The light direction points the way the light travels, so it is negated to point at the light.
  // A zero vector cannot be normalized and becomes light from straight above.
  const glm::vec3 toLight = lightLen > 0.0f ? -env.lightDirection / lightLen : glm::vec3(0, 1, 0);
  // The intensity is applied after toLinear(), which clamps to 1, so a light can be brighter than
  // 1.
  const glm::vec3 light = toLinear(env.lightColor) * env.lightIntensity;
  const glm::vec3 sky = toLinear(env.skyAmbient);
  const glm::vec3 ground = toLinear(env.groundAmbient);
  gl::Uniform3f(uToLight_, toLight.x, toLight.y, toLight.z);
  gl::Uniform3f(uLight_, light.x, light.y, light.z);
  gl::Uniform3f(uSky_, sky.x, sky.y, sky.z);
  gl::Uniform3f(uGround_, ground.x, ground.y, ground.z);
  gl::Uniform1f(uRim_, env.rimStrength);
  gl::Uniform3f(uEye_, frame.eye.x, frame.eye.y, frame.eye.z);

  // No kept item has mesh id 0, so the first one binds its vertex array. mirrored likewise starts
  // in step with the winding set below.
  uint32_t boundMesh = 0;
  bool mirrored = false;
  gl::FrontFace(GL_CCW);
  for (uint32_t i : order_) {
    const MeshItem& item = items[i];
    const GpuMesh& gpu = meshes_[item.mesh.value - 1];
    if (item.mesh.value != boundMesh) {
      gl::BindVertexArray(gpu.vao);
      boundMesh = item.mesh.value;
    }
    const glm::mat3 linear(item.model);
    // A mirroring scale turns the triangles' winding around; keep culling the back faces.
    const float det = glm::determinant(linear);
    // The determinant is the volume scale: a uniform scale of 0.0001 gives about 1e-12. Skipping
    // here also keeps the inverse below from dividing by zero.
    if (std::abs(det) < 1e-12f) continue;  // scaled to nothing (a tween from zero): invisible
    const bool flips = det < 0.0f;
    if (flips != mirrored) {
      gl::FrontFace(flips ? GL_CW : GL_CCW);
      mirrored = flips;
    }
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // halves the normal's x part.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    const glm::vec3 color = toLinear(glm::vec3(item.material.color));
    gl::UniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(item.model));
    gl::UniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    gl::Uniform3f(uColor_, color.x, color.y, color.z);
    gl::Uniform1f(uAlpha_, glm::clamp(item.material.color.a, 0.0f, 1.0f));
    gl::Uniform1f(uEmissive_, item.material.emissive);
    gl::Uniform1i(uUnlit_, item.material.unlit ? 1 : 0);
    gl::DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++stats.meshes;
    stats.triangles += static_cast<uint32_t>(gpu.indexCount / 3);
  }
  // Winding and depth writes go back to their usual values; a depth clear would have no effect
  // with the mask off.
  gl::FrontFace(GL_CCW);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
}

}  // namespace engine
