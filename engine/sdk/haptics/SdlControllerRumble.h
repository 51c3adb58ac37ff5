#pragma once

#include "engine/sdk/haptics/RumbleOutput.h"

typedef struct _SDL_GameController SDL_GameController;

namespace engine {

/// Rumble of the first attached SDL game controller that has motors. SDL's controller subsystem
/// starts on the first question, not before; without controllers (headless runs, CI) every call
/// does nothing. Controllers plugged in later are found at the next pattern (looked for at most
/// once a second). Frame thread only.
class SdlControllerRumble final : public RumbleOutput {
 public:
  /// Seconds between two looks for a controller while none is open.
  static constexpr double kRescanSeconds = 1.0;

  SdlControllerRumble();
  ~SdlControllerRumble() override;
  SdlControllerRumble(const SdlControllerRumble&) = delete;
  SdlControllerRumble& operator=(const SdlControllerRumble&) = delete;

  bool available() override;
  void rumble(float low, float high, int ms) override;

 private:
  bool start();
  void openFirst();

  SDL_GameController* controller_ = nullptr;
  bool tried_ = false;
  bool started_ = false;
  double lastScan_ = -1.0;
};

}  // namespace engine
