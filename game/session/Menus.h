#pragma once

#include "engine/core/Ref.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Button;
}
class TutoFingerPin;
class PressableButton;

/// A screen: a panel that the game controller shows and hides.
class AMenu : public PGBehaviour {
 public:
  /// Activates the screen's object (it becomes visible and runs its per-frame steps).
  virtual void Display();
  /// Deactivates the screen's object.
  virtual void Hide();
};

/// Home screen: Play and Settings. While shown it keeps the no-network overlay in step.
class MenuHome : public AMenu {
 public:
  engine::Ref<engine::Button> bPlay;
  engine::Ref<engine::Button> bSetting;

 protected:
  void start() override;
  void lateUpdate() override;
};

/// In-game screen: back button, cut button and the tutorial finger.
class MenuGame : public AMenu {
 public:
  engine::Ref<engine::Button> bBack;
  engine::Ref<TutoFingerPin> tutoFingerPin;
  engine::Ref<PressableButton> cutButton;

 protected:
  void onEnable() override;
  void start() override;
};

class MenuLose : public AMenu {
 public:
  engine::Ref<engine::Button> bRetry;

 protected:
  void start() override;
};

class MenuWin : public AMenu {
 public:
  engine::Ref<engine::Button> bNext;

 protected:
  void start() override;
};

/// Placed on any button: wins the level in exchange for a watched rewarded video.
class BSkip : public AMenu {
 protected:
  void awake() override;
  void start() override;

 private:
  engine::Ref<engine::Button> _bSkip;
};
