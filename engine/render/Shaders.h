#pragma once

// GLSL 3.30 sources of the render passes. Colours reach the mesh shader in linear light; every
// pass writes premultiplied alpha.
namespace engine::shaders {

extern const char* const kBackgroundVertex;
extern const char* const kBackgroundFragment;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayTextVertex;  // the same, with the outline's colour for the texts
extern const char* const kOverlayImageFragment;
extern const char* const kOverlayTextFragment;
extern const char* const kOverlayShapedImageFragment;
extern const char* const kOverlayShapedFillFragment;

}  // namespace engine::shaders
