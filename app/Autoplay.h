#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

class TrackLockSwitchItem;

namespace engine {
class Rope;
}

namespace app {

class Runtime;

/// One way to play a level: drag the pin to a point of its track, wait, press cut.
struct Plan {
  float pinTarget = 0.0f;      ///< where the pin goes, as a fraction of the track's length
  float waitBeforeCut = 0.0f;  ///< seconds between reaching it and pressing cut
  float via = -1.0f;           ///< first go here (a switch to touch) and wait viaWait; < 0: straight
  float viaWait = 1.5f;
  /// Extra seconds on the home screen (the phase of moving saws); down to -kHomeWait.
  float startDelay = 0.0f;
  /// >= 0: instead of cutting, press Back this many seconds after reaching pinTarget.
  float backAfter = -1.0f;
  /// >= 0: instead of cutting, the character dies (as on a trap) this many seconds after reaching
  /// pinTarget.
  float dieAfter = -1.0f;
};

/// A plan as the plans file stores it: {"pin", "wait", "via", "delay"} (missing keys: defaults).
Plan planFrom(const nlohmann::json& entry);
nlohmann::json toJson(const Plan& plan);

enum class Outcome { Running, Won, Lost, NoCut, TimedOut, Abandoned };
const char* outcomeName(Outcome o);

/// How far a level's rope was stretched during a play, as fractions of rest length (0.03 is 3%).
struct RopeStretch {
  float hanging = 0.0f;  ///< the whole rope, before the cut
  float pieces = 0.0f;   ///< the whole rope before the cut, any piece of it after, at any moment
  float element = 0.0f;  ///< the worst single element, at any moment
  /// Takes the rope as it is now into the figures (it counts as cut once an element is torn);
  /// returns whether it is.
  bool sample(const engine::Rope& rope);
};

/// Plays a plan on a running game, driven from outside between frames (call tick() before every
/// frame). It looks at the home screen for kHomeWait (+ the plan's delay) from its first tick,
/// presses Play, drags the pin along the track at a finger's pace, waits, presses the cut button
/// through its pointer handlers and click, and watches for the outcome, which the game decides.
class PlanRunner {
 public:
  static constexpr float kDragSpeed = 5.0f;  ///< world units per second, a brisk finger
  static constexpr double kTimeout = 12.0;   ///< seconds after the cut before giving up
  /// Seconds on the home screen before Play, the same before every attempt.
  static constexpr double kHomeWait = 1.5;

  PlanRunner(Runtime& runtime, Plan plan);
  /// Starts over with `plan`, as a new runner would, keeping its buffers.
  void restart(Plan plan);
  /// Advances the plan by one frame's worth; returns the outcome so far.
  Outcome tick();
  Outcome outcome() const { return outcome_; }
  const Plan& plan() const { return plan_; }

  /// Game time of the cut (the cut button, or whatever tore the rope first) and of the outcome
  /// (< 0 until they happen).
  double cutAt() const { return cutAt_; }
  double endedAt() const { return endedAt_; }
  /// Seconds from the cut to the outcome; < 0 when there was no cut or no outcome.
  double cutToEnd() const { return cutAt_ >= 0.0 && endedAt_ >= 0.0 ? endedAt_ - cutAt_ : -1.0; }
  const RopeStretch& stretch() const { return stretch_; }

 private:
  enum class Phase { WaitHome, WaitPlaying, DragVia, WaitVia, Drag, Wait, Cut, Watch, Done };
  bool moveTowards(float target);
  Runtime& runtime_;
  Plan plan_;
  Phase phase_ = Phase::WaitHome;
  Outcome outcome_ = Outcome::Running;
  float position_ = 0.0f;  ///< where the finger is, as a fraction along the track
  double phaseStart_ = -1.0;
  double cutAt_ = -1.0;
  double endedAt_ = -1.0;
  RopeStretch stretch_;
  std::vector<glm::vec3> track_;  ///< the map's final track in world space, once the drag has begun
  std::vector<glm::vec3> trackSource_;  ///< the track's points it was worked out from
  std::vector<TrackLockSwitchItem*> trackItems_;  ///< the map's track switches, while working it out
  glm::mat4 trackPlaced_{1.0f};         ///< and where the track was
};

/// What the autoplay does at a level before its first real attempt: nothing, a loss as played (the
/// level's stored losing plan, or where it has none a death), a death under the pin (as on a trap;
/// a loss for sure), or Back after dragging the pin some metres along the track.
struct Rehearsal {
  enum class Kind { None, Loss, Death, Back };
  Kind kind = Kind::None;
  float backMetres = 5.0f;
};
const char* rehearsalName(Rehearsal::Kind kind);

/// One attempt the autoplay made.
struct Attempt {
  int level = 0;
  int map = -1;                                    ///< template index
  Rehearsal::Kind rehearsal = Rehearsal::Kind::None;  ///< None: played to win
  bool first = false;                               ///< the first attempt to win this level
  Outcome outcome = Outcome::Running;
  double cutToEnd = -1.0;
  RopeStretch stretch;
};

/// Plays the levels one after the other with the stored plans, through the screens' buttons:
/// Play, then Next after a win, Retry after a loss, Back otherwise. After three failed attempts at
/// a level it moves on (and says so). Call tick() before every frame.
class AutoplayDriver {
 public:
  using RehearsalFor = std::function<Rehearsal(int level)>;
  /// `plans`: the plans file (template index -> plan, with an optional "lose" plan).
  AutoplayDriver(Runtime& runtime, const nlohmann::json& plans, RehearsalFor rehearsal = {});
  ~AutoplayDriver();

  void tick();
  /// Prints one line per attempt (on by default).
  void setPrinting(bool printing) { printing_ = printing; }
  const std::vector<Attempt>& attempts() const { return attempts_; }
  /// From level 1 on, how many levels in a row were won at their first attempt.
  int firstAttemptWinsInARow() const;

 private:
  struct StoredPlans;
  void startAttempt(int level, int map);
  void finishAttempt(Outcome o);

  Runtime& runtime_;
  std::unique_ptr<StoredPlans> plans_;
  RehearsalFor rehearsalFor_;
  std::unique_ptr<PlanRunner> runner_;  ///< made once, restarted for every attempt
  bool running_ = false;
  Attempt current_;
  std::vector<Attempt> attempts_;
  int rehearsedLevel_ = -1;  ///< the level whose rehearsal has been played
  int triedLevel_ = -1;      ///< the level of the last attempt to win
  int failures_ = 0;
  bool pendingPress_ = false;
  double pressAt_ = 0.0;
  bool printing_ = true;
  static constexpr int kMaxAttempts = 3;
  /// Attempts kept without growing the list (a run of every level with rehearsals and retries).
  static constexpr size_t kReservedAttempts = 256;
};

/// While an ad, the ad debugger or the first-launch consent screen is up, acts as a player does
/// and returns true (the plan waits): taps the close button once it shows (a rewarded video is
/// watched to its reward first) or the consent screen's accept button, through the input.
bool tapThroughAds(Runtime& runtime);

/// The plans stored beside the level templates (Maps/Plans.json of the resources folder), read
/// through the checked plan reader: an unreadable file or entry costs only its plans, with one
/// line naming the file and the entry. Entries as the file has them (a losing plan among them).
nlohmann::json loadPlans(Runtime& runtime);

/// The stretches of the current map's track (as fractions) where the pin is inside a cutting area.
std::vector<std::pair<float, float>> cuttingSpans(Runtime& runtime, int samples = 200);
/// Whether the current map has switches (a plan may first take the body to one).
bool hasSwitches(Runtime& runtime);
/// Seconds a travelling saw of the current map takes to go along its path and back (the longest
/// of them); 0 when no saw travels. A plan may wait for their phase.
float sawPeriod(Runtime& runtime);
/// Length of the current map's track once its switches have extended it.
float finalTrackLength(Runtime& runtime);

}  // namespace app
