#pragma once

#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace app {

class Runtime;

/// One way to play a level: drag the pin to a point of its track, wait, press cut.
struct Plan {
  float pinTarget = 0.0f;      ///< where the pin goes, as a fraction of the track's length
  float waitBeforeCut = 0.0f;  ///< seconds between reaching it and pressing cut
  float via = -1.0f;           ///< first go here (a switch to touch) and wait viaWait; < 0: straight
  float viaWait = 1.5f;
  float startDelay = 0.0f;     ///< extra seconds on the home screen (the phase of moving saws)
};

enum class Outcome { Running, Won, Lost, NoCut, TimedOut };
const char* outcomeName(Outcome o);

/// Plays a plan on a running game, driven from outside between frames (call tick() before every
/// frame). It presses Play, drags the pin along the track at a finger's pace, waits, presses the
/// cut button through its pointer handlers and click, and watches for the outcome.
class PlanRunner {
 public:
  static constexpr float kDragSpeed = 5.0f;    ///< world units per second, a brisk finger
  static constexpr double kTimeout = 12.0;     ///< seconds after the cut before giving up
  /// Seconds on the home screen before Play: the body settles into its hanging pose, so a plan
  /// plays the same after any earlier attempt (a reset keeps the bones' poses and speeds).
  static constexpr double kHomeWait = 1.5;

  PlanRunner(Runtime& runtime, Plan plan) : runtime_(runtime), plan_(plan) {}
  /// Advances the plan by one frame's worth; returns the outcome so far.
  Outcome tick();
  Outcome outcome() const { return outcome_; }
  const Plan& plan() const { return plan_; }

 private:
  enum class Phase { WaitHome, DragVia, WaitVia, Drag, Wait, Cut, Watch, Done };
  bool moveTowards(float target);
  Runtime& runtime_;
  Plan plan_;
  Phase phase_ = Phase::WaitHome;
  Outcome outcome_ = Outcome::Running;
  float position_ = 0.0f;  ///< current fraction along the track
  double phaseStart_ = 0.0;
  double restSince_ = 0.0;
  std::vector<glm::vec3> track_;  ///< the map's final track in world space, once the drag has begun
  std::vector<glm::vec3> trackSource_;  ///< the track's points it was worked out from
  glm::mat4 trackPlaced_{1.0f};         ///< and where the track was
};

/// While an ad, the ad debugger or the first-launch consent screen is up, acts as a player does
/// and returns true (the plan waits): taps the close button once it shows (a rewarded video is
/// watched to its reward first) or the consent screen's accept button, through the input.
bool tapThroughAds(Runtime& runtime);

/// The stretches of the current map's track (as fractions) where the pin is inside a cutting area.
std::vector<std::pair<float, float>> cuttingSpans(Runtime& runtime, int samples = 200);
/// Whether the current map has switches (a plan may first take the body to one).
bool hasSwitches(Runtime& runtime);
/// Whether the current map has saws that travel (a plan may wait for their phase).
bool hasMovingSaws(Runtime& runtime);
/// Length of the current map's track once its switches have extended it.
float finalTrackLength(Runtime& runtime);

}  // namespace app
