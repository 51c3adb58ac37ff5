/*
 * Finds a game controller with rumble motors and drives it through SDL. available() starts the SDL
 * subsystem on first use, lets go of an unplugged controller and looks for another. rumble() uses
 * the controller that left open, so it does nothing until available() has found one.
 */
#include "engine/sdk/haptics/SdlControllerRumble.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Rounds to the nearest step: 0.5 gives 32767.5 + 0.5 = 32768, and 1 gives 65535.
Uint16 motor(float strength) { return static_cast<Uint16>(std::clamp(strength, 0.f, 1.f) * 65535.f + 0.5f); }

double nowSeconds() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

}  // namespace

SdlControllerRumble::SdlControllerRumble() = default;

SdlControllerRumble::~SdlControllerRumble() {
  // The controller has to be closed while its subsystem is still running.
  if (controller_) SDL_GameControllerClose(controller_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlControllerRumble::start() {
  // SDL is asked once; after a failure each later call returns false without trying again.
  if (tried_) return started_;
  tried_ = true;
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // No controller support is an ordinary desktop: vibration simply has nowhere to go.
  if (!started_) Log::info(std::string("[haptics] no game-controller support, vibration is off: ") + SDL_GetError());
  return started_;
}

void SdlControllerRumble::openFirst() {
  const double now = nowSeconds();
  if (lastScan_ >= 0.0 && now - lastScan_ < kRescanSeconds) return;
  lastScan_ = now;
  // Without a window nobody pumps events, so the device list is refreshed here.
  SDL_JoystickUpdate();
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count && !controller_; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) continue;
    if (SDL_GameControllerHasRumble(c)) {
      controller_ = c;
      Log::info(std::string("[haptics] rumble on '") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?") + "'");
    } else {
      SDL_GameControllerClose(c);
    }
  }
}

bool SdlControllerRumble::available() {
  if (!start()) return false;
  if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    // Forgets the last look, so a replacement is sought at once instead of after the rescan wait.
    lastScan_ = -1.0;
  }
  if (!controller_) openFirst();
  return controller_ != nullptr;
}

void SdlControllerRumble::rumble(float low, float high, int ms) {
  if (!controller_) return;
  // A negative duration would wrap to a huge unsigned one, so it is raised to 0.
  SDL_GameControllerRumble(controller_, motor(low), motor(high), static_cast<Uint32>(std::max(ms, 0)));
}

}  // namespace engine
