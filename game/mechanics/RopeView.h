#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class LineRenderer;
class Rope;
}

/// Draws the rope on its object as it is after a tear: each piece of the rope on its own line,
/// so a cut rope shows the pin's piece hanging from the pin and the other piece falling with the
/// body, never one line across the tear. The object's LineRenderer draws the first piece and
/// gives the look (width, colour) of the lines added for the others.
class RopeView : public PGBehaviour {
 protected:
  void awake() override;
  void lateUpdate() override;

 private:
  engine::Ref<engine::Rope> _rope;
  std::vector<engine::Ref<engine::LineRenderer>> _lines;
};
