#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "game/session/Game.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Canvas;
class Image;
class RectTransform;
}

/// On the root of a tutorial level's map: the drag tutorial's values; starts the finger on
/// Playing and stops it on every other state.
class MapTutorial : public PGBehaviour {
 public:
  glm::vec2 startPos{0.0f};
  glm::vec2 endPos{0.0f};
  float moveSpeed = 1.0f;
  bool isButtonTutorial = false;

  void StartTutorial(Game::States state);

 protected:
  void start() override;
  void onDestroy() override;
};

/// The animated finger of the game screen: fades in, tilts, slides, tilts back, fades out, and
/// again, until stopped. Each StartTutorial runs its own loop (up to kLoops at once; a later one
/// takes over the values of the oldest).
class TutoFingerPin : public PGBehaviour {
 public:
  void StartTutorial(glm::vec2 startPos, glm::vec2 endPos, float moveSpeed, bool isButtonTuto);
  void StopTutorial();

 protected:
  void awake() override;

 private:
  struct Loop {
    glm::vec2 startPos, endPos;
    float moveSpeed;
    bool isButtonTuto;
  };
  // The steps name their loop by its slot: a completion that captures only `this` and a slot
  // fits inside std::function, so the loop allocates nothing.
  static constexpr int kLoops = 4;
  void Step1(int slot);
  void Step2(int slot);
  void Step3(int slot);
  void Step4(int slot);
  void Step5(int slot);
  Loop _loops[kLoops]{};
  int _nextLoop = 0;
  engine::RectTransform* rect() const;

  engine::Ref<engine::Image> _iFinger;
};

namespace Pellago {

/// A pointer marker on the game screen: follows the pointer, shrinks and tilts while held.
class TrackMouse : public PGBehaviour {
 public:
  engine::Ref<engine::Canvas> myCanvas;
  float moveSpeed = 0.1f;

 protected:
  void start() override;
  void update() override;
};

}  // namespace Pellago
