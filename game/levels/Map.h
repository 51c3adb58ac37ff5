#pragma once

#include "engine/core/Ref.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Path;
class Rope;
}
class MovablePin;

/// At the root of every level template: finds the parts of the level the rest of the game needs.
class Map : public PGBehaviour {
 public:
  engine::Ref<engine::Path> trackPath;
  engine::Ref<MovablePin> pin;
  engine::Ref<engine::Rope> rope;
  bool isTutoMap = false;

 protected:
  void awake() override;
};
