#pragma once

#include "engine/render/MeshData.h"

namespace engine {

// Generators for the built-in shapes. Every shape is centred on the origin; the model matrix
// gives it its size, so the unit shapes fit in a box of side 1.

/// Cube of side 1, flat-shaded faces.
MeshData makeCube();
/// Sphere of diameter 1.
MeshData makeSphere(int segments = 32, int rings = 16);
/// Cylinder of diameter 1 and height 1 along Y, smooth side and flat caps.
MeshData makeCylinder(int segments = 32);
/// Square of side 1 in the XY plane, facing +Z.
MeshData makeQuad();
/// Capsule along Y: `height` is the full length including both half-spheres (at least
/// 2 * radius; a shorter height is raised to that).
MeshData makeCapsule(float radius, float height, int segments = 32, int capRings = 8);
/// Flat ring facing +Z (both sides) between `inner` and `outer` radius: a spinning blade's blur.
MeshData makeRing(float inner, float outer, int segments = 48);
/// Circular saw blade facing +Z: tooth tips on a circle of diameter 1, blade thickness 0.08.
MeshData makeSawDisc(int teeth = 16);

}  // namespace engine
