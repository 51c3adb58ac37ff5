#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "services/hub/BaseManager.h"

namespace engine {
class GameObject;
class Reachability;
}

/// Covers the home screen with a notice while the device has no network. The home screen asks
/// once per frame (CheckInternet); the overlay follows the answer in that same frame. The
/// reachability is the world's service when one is provided (tests), else one of its own.
class NoInternetManager : public BaseManager {
 public:
  NoInternetManager();
  ~NoInternetManager() override;

  /// The overlay, set in the scene.
  engine::Ref<engine::GameObject> canvas;

  /// Shows the overlay when the device reports no network reachability, hides it otherwise.
  void CheckInternet();
  /// Checks so far (the home screen skips them while an ad is on screen).
  int checks = 0;

 protected:
  void awake() override;

 private:
  engine::Reachability* reachability();

  std::unique_ptr<engine::Reachability> _own;
};
