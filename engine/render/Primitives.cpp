/*
 * Builds the vertex and index lists of the built-in shapes in memory, without touching GL. The
 * sphere, cylinder and capsule describe a profile of rings from bottom to top and let
 * addRevolution sweep it around Y; the cube, quad, ring and saw disc place their vertices
 * directly. The helpers append to the mesh they are given, so one mesh can take several parts in
 * turn. Triangles wind counter-clockwise seen from the side their normal points to, and sharp
 * edges repeat their vertices with different normals.
 */
#include "engine/render/Primitives.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec3 MeshData::boundsMin() const {
  if (vertices.empty()) return glm::vec3(0.0f);
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  glm::vec3 m = vertices.front().position;
  for (const MeshVertex& v : vertices) m = glm::min(m, v.position);
  return m;
}

glm::vec3 MeshData::boundsMax() const {
  if (vertices.empty()) return glm::vec3(0.0f);
  glm::vec3 m = vertices.front().position;
  for (const MeshVertex& v : vertices) m = glm::max(m, v.position);
  return m;
}

namespace {

constexpr float kTwoPi = glm::two_pi<float>();

// Index that the next pushed vertex will get; read it before pushing, or the part's indices are
// shifted.
uint32_t base(const MeshData& mesh) { return static_cast<uint32_t>(mesh.vertices.size()); }

// Splits the quad along its a-c diagonal. The corners must come in counter-clockwise order seen
// from the visible side, since both triangles inherit that winding.
void addQuadIndices(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// A flat disc cap at height y, facing up (+Y) or down.
void addCap(MeshData& mesh, float radius, float y, bool up, int segments) {
  const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
  const uint32_t centre = base(mesh);
  mesh.vertices.push_back({{0.0f, y, 0.0f}, n});
  for (int i = 0; i < segments; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    mesh.vertices.push_back({{radius * std::cos(a), y, -radius * std::sin(a)}, n});
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t p = centre + 1 + static_cast<uint32_t>(i);
    // The rim closes by wrapping: with 8 segments, i = 7 gives (7 + 1) % 8 = 0, back to the first
    // rim vertex. No duplicate is needed because the whole cap shares one normal.
    const uint32_t q = centre + 1 + static_cast<uint32_t>((i + 1) % segments);
    // Angles run counter-clockwise seen from +Y (x = cos, z = -sin).
    if (up) {
      mesh.indices.insert(mesh.indices.end(), {centre, p, q});
    } else {
      mesh.indices.insert(mesh.indices.end(), {centre, q, p});
    }
  }
}

// Rings of a surface of revolution around Y: each ring is (radius, y, normal radial part,
// normal y part). Consecutive rings are joined by quads; the seam vertex is duplicated.
struct Ring {
  float radius;
  float y;
  float normalRadial;
  float normalY;
};

// Pushes segments + 1 vertices per ring, then joins each ring to the next. Rings must be ordered
// from bottom to top, or the faces turn inside out, and a pole must have a radius of exactly 0 to
// get single triangles instead of quads.
void addRevolution(MeshData& mesh, const std::vector<Ring>& rings, int segments) {
  const uint32_t first = base(mesh);
  for (const Ring& r : rings) {
    // The inclusive bound adds the seam vertex at the full turn, so the index loop can use i + 1
    // without wrapping.
    for (int i = 0; i <= segments; ++i) {
      const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
      const float c = std::cos(a);
      const float s = -std::sin(a);
      glm::vec3 n(r.normalRadial * c, r.normalY, r.normalRadial * s);
      const float len = glm::length(n);
      // A ring with a zero normal would divide by zero here, so it falls back to straight up or
      // down.
      n = len > 0.0f ? n / len : glm::vec3(0.0f, r.normalY >= 0.0f ? 1.0f : -1.0f, 0.0f);
      mesh.vertices.push_back({{r.radius * c, r.y, r.radius * s}, n});
    }
  }
  // With 32 segments a ring holds 33 vertices, so ring k starts at first + 33 * k.
  const uint32_t stride = static_cast<uint32_t>(segments) + 1;
  for (uint32_t k = 0; k + 1 < rings.size(); ++k) {
    // Rings go from bottom to top; (k, i) -> (k, i+1) -> (k+1, i+1) is counter-clockwise
    // seen from outside.
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
      const uint32_t a = first + k * stride + i;
      const uint32_t b = a + 1;
      const uint32_t c = b + stride;
      const uint32_t d = a + stride;
      // At a bottom pole a and b are the same point, so triangle a, b, c would have no area; at a
      // top pole c and d coincide and a, c, d is the empty one. Only the other half of the quad is
      // kept.
      if (rings[k].radius == 0.0f) {
        mesh.indices.insert(mesh.indices.end(), {a, c, d});
      } else if (rings[k + 1].radius == 0.0f) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
      } else {
        addQuadIndices(mesh, a, b, c, d);
      }
    }
  }
}

}  // namespace

MeshData makeCube() {
  MeshData mesh;
  // Six faces of four corners: corners are not shared between faces because each face needs its
  // own normal.
  mesh.vertices.reserve(24);
  mesh.indices.reserve(36);
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes spanning the face, chosen so that u x v = n (counter-clockwise from outside).
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) * n.y : glm::vec3(-n.z, 0, n.x);
    // With u a unit vector at right angles to n, u x (n x u) gives n back, which is the winding
    // the corner order below relies on.
    const glm::vec3 v = glm::cross(n, u);
    const glm::vec3 c = n * 0.5f;
    const uint32_t b = base(mesh);
    mesh.vertices.push_back({c - u * 0.5f - v * 0.5f, n});
    mesh.vertices.push_back({c + u * 0.5f - v * 0.5f, n});
    mesh.vertices.push_back({c + u * 0.5f + v * 0.5f, n});
    mesh.vertices.push_back({c - u * 0.5f + v * 0.5f, n});
    addQuadIndices(mesh, b, b + 1, b + 2, b + 3);
  }
  return mesh;
}

MeshData makeSphere(int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<Ring> profile;
  for (int k = 0; k <= rings; ++k) {
    // Latitude from -pi/2 at the bottom pole to pi/2 at the top; with 16 rings, k = 4 gives -pi/4
    // and k = 8 the equator.
    const float phi = glm::pi<float>() * (static_cast<float>(k) / static_cast<float>(rings) - 0.5f);
    // The poles are set to 0 by hand because the float cosine of pi/2 is not exactly 0, and
    // addRevolution compares the radius with exact zero.
    const float r = k == 0 || k == rings ? 0.0f : 0.5f * std::cos(phi);
    profile.push_back({r, 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  MeshData mesh;
  addRevolution(mesh, profile, segments);
  return mesh;
}

MeshData makeCylinder(int segments) {
  segments = std::max(segments, 3);
  MeshData mesh;
  // The wall needs just two rings with purely radial normals. The caps bring their own rim
  // vertices, so the edge between wall and cap stays sharp in the lighting.
  addRevolution(mesh, {{0.5f, -0.5f, 1.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f}}, segments);
  addCap(mesh, 0.5f, 0.5f, true, segments);
  addCap(mesh, 0.5f, -0.5f, false, segments);
  return mesh;
}

MeshData makeQuad() {
  MeshData mesh;
  const glm::vec3 n(0, 0, 1);
  mesh.vertices = {{{-0.5f, -0.5f, 0}, n}, {{0.5f, -0.5f, 0}, n}, {{0.5f, 0.5f, 0}, n}, {{-0.5f, 0.5f, 0}, n}};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  return mesh;
}

MeshData makeCapsule(float radius, float height, int segments, int capRings) {
  segments = std::max(segments, 3);
  capRings = std::max(capRings, 1);
  radius = std::max(radius, 0.0f);
  // A height of 2 with radius 0.5 leaves 0.5 on each side of the origin; a height of 0.8 would
  // give -0.1 and is clamped to 0, which makes a sphere.
  const float half = std::max(height * 0.5f - radius, 0.0f);  // half length of the straight part
  std::vector<Ring> profile;
  // Bottom half-sphere from the pole up to the equator, then the top one from its equator.
  for (int k = 0; k <= capRings; ++k) {
    const float phi = glm::half_pi<float>() * (static_cast<float>(k) / static_cast<float>(capRings) - 1.0f);
    profile.push_back({k == 0 ? 0.0f : radius * std::cos(phi), -half + radius * std::sin(phi),
                       std::cos(phi), std::sin(phi)});
  }
  // The equator is pushed a second time, now at +half. The two equal-radius rings form the
  // straight wall between the half-spheres; when half is 0 they coincide and their quads have no
  // area.
  for (int k = 0; k <= capRings; ++k) {
    const float phi = glm::half_pi<float>() * static_cast<float>(k) / static_cast<float>(capRings);
    profile.push_back({k == capRings ? 0.0f : radius * std::cos(phi), half + radius * std::sin(phi),
                       std::cos(phi), std::sin(phi)});
  }
  MeshData mesh;
  addRevolution(mesh, profile, segments);
  return mesh;
}

MeshData makeRing(float inner, float outer, int segments) {
  segments = std::max(segments, 3);
  inner = std::max(inner, 0.0f);
  // Keeps the outer edge beyond the inner one even when the arguments are equal or swapped, so the
  // ring has some width.
  outer = std::max(outer, inner + 1e-4f);
  MeshData mesh;
  for (float side : {1.0f, -1.0f}) {
    const glm::vec3 normal(0.0f, 0.0f, side);
    const uint32_t first = base(mesh);
    for (int i = 0; i <= segments; ++i) {
      const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
      const glm::vec2 d(std::cos(a), std::sin(a));
      mesh.vertices.push_back({{d.x * inner, d.y * inner, side * 0.045f}, normal});
      mesh.vertices.push_back({{d.x * outer, d.y * outer, side * 0.045f}, normal});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
      const uint32_t a = first + 2 * i;  // inner, then outer, then the next pair
      if (side > 0.0f) {
        // Inner, outer, next outer, next inner runs counter-clockwise from +Z; the back face takes
        // the same corners in reverse.
        addQuadIndices(mesh, a, a + 1, a + 3, a + 2);
      } else {
        addQuadIndices(mesh, a, a + 2, a + 3, a + 1);
      }
    }
  }
  return mesh;
}

MeshData makeSawDisc(int teeth) {
  teeth = std::max(teeth, 3);
  constexpr float kTip = 0.5f;
  constexpr float kRoot = 0.36f;
  constexpr float kHalfThickness = 0.04f;
  // Outline, counter-clockwise seen from +Z: each tooth rises slowly to its tip and drops
  // back to the root, so the blade reads as spinning one way.
  std::vector<glm::vec2> outline;
  outline.reserve(static_cast<size_t>(teeth) * 2);
  const float step = kTwoPi / static_cast<float>(teeth);
  for (int i = 0; i < teeth; ++i) {
    const float a = step * static_cast<float>(i);
    outline.push_back({kRoot * std::cos(a), kRoot * std::sin(a)});
    // The tip sits 80% of the way through its tooth: with 16 teeth a step is 22.5 degrees, so the
    // edge climbs for 18 degrees and falls back within 4.5.
    const float t = a + step * 0.8f;
    outline.push_back({kTip * std::cos(t), kTip * std::sin(t)});
  }
  MeshData mesh;
  const size_t n = outline.size();
  // Two faces of a centre plus n outline points, then four vertices per rim wall: 16 teeth give n
  // = 32 and 66 + 128 = 194 vertices.
  mesh.vertices.reserve(2 * (n + 1) + 4 * n);
  for (float side : {1.0f, -1.0f}) {
    const glm::vec3 normal(0.0f, 0.0f, side);
    const uint32_t centre = base(mesh);
    mesh.vertices.push_back({{0.0f, 0.0f, side * kHalfThickness}, normal});
    for (const glm::vec2& p : outline) mesh.vertices.push_back({{p.x, p.y, side * kHalfThickness}, normal});
    // The outline is star-shaped around the centre, so a fan from it covers the face.
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t p = centre + 1 + i;
      const uint32_t q = centre + 1 + (i + 1) % static_cast<uint32_t>(n);
      if (side > 0.0f) {
        mesh.indices.insert(mesh.indices.end(), {centre, p, q});
      } else {
        mesh.indices.insert(mesh.indices.end(), {centre, q, p});
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const glm::vec2 a = outline[i];
    const glm::vec2 b = outline[(i + 1) % n];
    const glm::vec2 edge = b - a;
    // Turning a counter-clockwise edge a quarter turn clockwise points it outwards. The edge has
    // length because root and tip radii differ, so normalize gets no zero vector.
    const glm::vec3 normal = glm::normalize(glm::vec3(edge.y, -edge.x, 0.0f));
    const uint32_t s = base(mesh);
    // Each wall has its own four vertices, which keeps the teeth flat-shaded.
    mesh.vertices.push_back({{a.x, a.y, -kHalfThickness}, normal});
    mesh.vertices.push_back({{b.x, b.y, -kHalfThickness}, normal});
    mesh.vertices.push_back({{b.x, b.y, kHalfThickness}, normal});
    mesh.vertices.push_back({{a.x, a.y, kHalfThickness}, normal});
    addQuadIndices(mesh, s, s + 1, s + 2, s + 3);
  }
  return mesh;
}

}  // namespace engine
