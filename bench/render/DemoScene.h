#pragma once

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshLibrary.h"

namespace bench {

/// A frame shaped like a level in play: ~60 meshes (platforms, pins, a ragdoll, saws, a finish
/// zone), a track and a rope, 200 confetti particles and ~20 interface rectangles and texts.
/// `time` in seconds animates it so that consecutive frames differ like real ones.
void buildDemoFrame(engine::DrawList& list, engine::MeshLibrary& meshes, float time, glm::vec2 screen);

/// The portrait camera of the demo frame.
engine::Camera demoCamera(glm::vec2 screen);

}  // namespace bench
