#pragma once

// GLSL 3.30 sources of the passes that give the scene depth and finish: ink outlines, drop
// shadows on the backdrop, and decals (contact shadows, glints). Premultiplied alpha throughout.
namespace engine::shaders {

extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kDropShadowVertex;
extern const char* const kDropShadowBoxVertex;
extern const char* const kDropShadowFragment;
extern const char* const kDropShadowBoxFragment;
extern const char* const kDecalVertex;
extern const char* const kDecalFragment;

}  // namespace engine::shaders
