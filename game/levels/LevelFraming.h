#pragma once

#include <vector>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include "engine/graphics/CameraFit.h"
#include "game/session/PGBehaviour.h"

class Map;

/// A rectangle on the game's plane (z = 0), in world units.
struct PlaneBox {
  glm::vec2 min{1e30f};
  glm::vec2 max{-1e30f};
  bool empty() const { return min.x > max.x || min.y > max.y; }
  void add(glm::vec2 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void add(const PlaneBox& b) {
    if (!b.empty()) {
      add(b.min);
      add(b.max);
    }
  }
};

/// What a level shows: the boxes its camera must keep in view.
struct LevelContent {
  /// Everything that matters: the track with its pin (and the track that switches will add), the
  /// hanging body, cutting areas, the finish, every danger with the whole path of a travelling saw,
  /// switches, doors, walls and ledges.
  PlaneBox core;
  /// Inner faces of walls that run the whole height of the level at its sides: the stage ends
  /// there, so the screen's edge may sit on them; +-1e30 when there is no such wall.
  float leftWall = -1e30f;
  float rightWall = 1e30f;
  /// The body as it hangs now.
  PlaneBox body;
};

/// On the camera rig: when a level's map is loaded, fits the world camera to that map's content
/// (with a margin, between the interface's bands at the top and the bottom of the screen), and
/// moves the level's finger tutorial to the points it was written for.
class LevelFraming : public PGBehaviour {
 public:
  /// World units kept around the content (not past a side wall).
  float margin = 0.35f;
  /// Shares of the screen's height kept for the interface above and below the level.
  float topInset = 0.18f;
  float bottomInset = 0.13f;

  /// The framing component of the world's camera rig, if there is one.
  static LevelFraming* of();
  /// Frames `map` (called once the player hangs on its pin).
  void Frame(Map& map);
  /// The framing last computed (zero before the first map).
  const engine::PlaneFit& fit() const { return _fit; }

  /// The content of a map, its body hanging as it is now.
  static LevelContent ContentOf(Map& map);
  /// The view for that content on a screen of `aspect` (width / height).
  engine::PlaneFit FitFor(const LevelContent& content, float aspect) const;

 private:
  void MoveTutorial(Map& map);
  engine::PlaneFit _fit;
};
