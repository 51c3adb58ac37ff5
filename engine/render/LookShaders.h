#pragma once

// GLSL 3.30 sources of the passes that give the scene depth and finish: ink outlines, soft drop
// shadows on the backdrop, and decals (contact shadows, glints). Premultiplied alpha throughout.
namespace engine::shaders {

extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kSilhouetteVertex;
extern const char* const kSilhouetteFragment;
extern const char* const kFullScreenVertex;
extern const char* const kBlurFragment;
extern const char* const kShadowCompositeFragment;
extern const char* const kDecalVertex;
extern const char* const kDecalFragment;

}  // namespace engine::shaders
