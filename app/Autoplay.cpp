/*
 * Plays levels without a person and records how each attempt went. AutoplayDriver is ticked before
 * each frame: it clears ads and the consent form, starts an attempt on the home screen, ticks its
 * PlanRunner until an outcome comes back, then presses the end screen's button to get home again.
 * PlanRunner is a state machine over game time that carries out one Plan, from pressing Play
 * through dragging the pin to the cut and the ending, while RopeStretch keeps the largest
 * stretches seen. Plans come from a checked JSON table. Pin positions are fractions of the track
 * as its switches will finally have made it.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "app/PlanFile.h"
#include "app/Runtime.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/input/InputSystem.h"
#include "engine/sdk/ads/AdSdk.h"
#include "engine/ui/RectTransform.h"
#include "services/ads/GdprManager.h"
#include "services/hub/PGManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/FingerSelectable.h"
#include "engine/input/Path.h"
#include "engine/input/PathDrag.h"
#include "engine/physics/BoxCollider.h"
#include "engine/rope/Rope.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEventData.h"
#include "game/levels/DataManager.h"
#include "game/levels/Map.h"
#include "game/levels/ResourcesManager.h"
#include "game/mechanics/MovablePin.h"
#include "game/mechanics/Player.h"
#include "game/mechanics/Switches.h"
#include "game/mechanics/Traps.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"

namespace app {

// There is no default case, so a compiler that checks enum switches can point out an outcome
// without a name; the last return covers values outside the enum.
const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::Running: return "running";
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    case Outcome::NoCut: return "no-cut";
    case Outcome::TimedOut: return "timed-out";
    case Outcome::Abandoned: return "back";
  }
  return "?";
}

// The word for None is for other callers: finishAttempt leaves it out and prints an ordinary
// attempt without a label.
const char* rehearsalName(Rehearsal::Kind kind) {
  switch (kind) {
    case Rehearsal::Kind::None: return "play";
    case Rehearsal::Kind::Loss: return "loss";
    case Rehearsal::Kind::Death: return "death";
    case Rehearsal::Kind::Back: return "back";
  }
  return "?";
}

// Reading is lenient: a missing or non-numeric key takes its fallback, and an entry that is no
// object gives a default Plan. So {"pin": 0.8, "wait": "x"} aims at 0.8 with no wait, no delay
// and, as via is negative, no stop on the way. Fields without a key here keep the defaults of
// Plan.
Plan planFrom(const nlohmann::json& entry) {
  Plan plan;
  if (!entry.is_object()) return plan;
  auto number = [&](const char* key, float fallback) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_number() ? it->get<float>() : fallback;
  };
  plan.pinTarget = number("pin", 0.5f);
  plan.waitBeforeCut = number("wait", 0.0f);
  plan.via = number("via", -1.0f);
  plan.startDelay = number("delay", 0.0f);
  return plan;
}

// Writes the four keys that planFrom reads. The rehearsal settings dieAfter and backAfter are set
// in code and are not part of the stored form.
nlohmann::json toJson(const Plan& plan) {
  return {{"pin", plan.pinTarget}, {"wait", plan.waitBeforeCut}, {"via", plan.via}, {"delay", plan.startDelay}};
}

// Adds one look at the rope to running maxima, so the members hold the worst values since the last
// reset, as fractions over rest length: 0.1 is ten percent longer. A rope without a simulation
// leaves them unchanged. Returns whether any element is torn.
bool RopeStretch::sample(const engine::Rope& rope) {
  const engine::RopeSimulation* sim = rope.simulation();
  if (!sim) return false;
  const auto elements = sim->elements();
  const auto particles = sim->particles();
  bool torn = false;
  for (const auto& e : elements) torn = torn || e.torn;
  float length = 0.0f, rest = 0.0f;
  // Closes the run of intact elements gathered so far. Two elements of length 1.1 with rest length
  // 1 give 2.2 / 2 - 1 = 0.1. An empty run, as between two neighbouring tears, has no rest length
  // and is skipped, which also avoids dividing by zero.
  auto endPiece = [&] {
    if (rest > 0.0f) pieces = std::max(pieces, length / rest - 1.0f);
    length = rest = 0.0f;
  };
  for (const auto& e : elements) {
    if (e.torn) {
      endPiece();
      continue;
    }
    const float l = glm::length(particles[static_cast<size_t>(e.second)].position -
                                particles[static_cast<size_t>(e.first)].position);
    if (e.restLength > 0.0f) element = std::max(element, l / e.restLength - 1.0f);
    length += l;
    rest += e.restLength;
  }
  // The whole rope counts as hanging while nothing is torn. This has to come before the last
  // endPiece, which sets both sums back to zero.
  if (!torn && rest > 0.0f) hanging = std::max(hanging, length / rest - 1.0f);
  endPiece();
  return torn;
}

namespace {
/// s: waits are measured in whole frames of game time, summed in floating point; a wait that ends
/// on a frame is taken as over on that frame, whatever the rounding of the sum or of the wait.
constexpr double kSlack = 1e-4;
}  // namespace

namespace {
/// Points and switches a track is expected to have at most; more only costs an allocation.
constexpr size_t kTrackPoints = 64;
constexpr size_t kTrackSwitches = 8;
}  // namespace

// The buffers are reserved up front so that working out an ordinary track during play does not
// allocate.
PlanRunner::PlanRunner(Runtime& runtime, Plan plan) : runtime_(runtime), plan_(plan) {
  track_.reserve(kTrackPoints);
  trackSource_.reserve(kTrackPoints);
  trackItems_.reserve(kTrackSwitches);
}

// Makes the runner ready for another attempt while keeping its buffers, since clear leaves their
// capacity. A time of -1 means "not yet". The emptied track_ forces moveTowards to work out the
// new map's track.
void PlanRunner::restart(Plan plan) {
  plan_ = plan;
  phase_ = Phase::WaitHome;
  outcome_ = Outcome::Running;
  position_ = 0.0f;
  phaseStart_ = -1.0;
  cutAt_ = -1.0;
  endedAt_ = -1.0;
  stretch_ = RopeStretch{};
  track_.clear();
  trackSource_.clear();
  trackPlaced_ = glm::mat4(1.0f);
}

// Advances the attempt by at most a few phases and returns Running until it is over. After that,
// the same outcome comes back on each call until restart. Phases that may lead on at once call
// tick again, which reads the map and game state afresh.
Outcome PlanRunner::tick() {
  Game* game = PGBehaviour::game();
  if (!game || phase_ == Phase::Done) return outcome_;
  const double now = runtime_.world().time().time;
  Map* map = game->map();
  auto finish = [&](Outcome o) {
    outcome_ = o;
    phase_ = Phase::Done;
    return o;
  };
  const bool torn = map && map->rope && stretch_.sample(*map->rope);
  // The first tear seen during play fixes the moment of the cut, even when the rope tore before
  // the cut button was pressed. Tears seen before play has begun do not count.
  if (torn && cutAt_ < 0.0 && phase_ != Phase::WaitHome && phase_ != Phase::WaitPlaying) cutAt_ = now;
  // The ending is checked ahead of the phases, so a body lost in the middle of a drag ends the
  // attempt there. The first two phases are left out because the attempt has not begun.
  if (phase_ != Phase::WaitHome && phase_ != Phase::WaitPlaying) {
    const Game::States s = game->state();
    if (s == Game::States::Win || s == Game::States::Lose) {
      endedAt_ = now;
      return finish(s == Game::States::Win ? Outcome::Won : Outcome::Lost);
    }
  }
  switch (phase_) {
    case Phase::WaitHome:
      // Like a player, look at the home screen for a moment, the same moment every time.
      if (game->state() != Game::States::Home) {
        // Leaving the home screen discards the time waited, so the wait is one unbroken stretch.
        phaseStart_ = -1.0;
        break;
      }
      if (phaseStart_ < 0.0) phaseStart_ = now;
      if (now - phaseStart_ + kSlack < kHomeWait + plan_.startDelay) break;
      // Until the map, pin, track and Play button all exist, the phase stays as it is and tries
      // again on the next tick.
      if (map && map->pin && map->trackPath && game->menuHome && game->menuHome->bPlay) {
        // Pressed once: with an interstitial shown, the game starts when it closes.
        game->menuHome->bPlay->onClick().invoke();
        // The phase changes before the nested tick; otherwise that call would press Play a second
        // time. If the game has started at once, the pin is taken hold of in this same tick.
        phase_ = Phase::WaitPlaying;
        return tick();
      }
      break;
    case Phase::WaitPlaying:
      if (game->state() != Game::States::Playing) break;
      if (map && map->pin && map->pin->pinSelectable) map->pin->pinSelectable->select(0);
      position_ = 0.0f;
      // A negative via means no stop on the way, and the drag goes straight to the target.
      phase_ = plan_.via >= 0.0f ? Phase::DragVia : Phase::Drag;
      phaseStart_ = now;
      break;
    case Phase::DragVia:
      if (!map || !map->pin || !map->trackPath) return finish(Outcome::NoCut);
      if (moveTowards(plan_.via)) {
        phase_ = Phase::WaitVia;
        phaseStart_ = now;
      }
      break;
    case Phase::WaitVia:
      if (now - phaseStart_ + kSlack >= plan_.viaWait) phase_ = Phase::Drag;
      break;
    case Phase::Drag:
      if (!map || !map->pin || !map->trackPath) return finish(Outcome::NoCut);
      if (moveTowards(plan_.pinTarget)) {
        phase_ = Phase::Wait;
        phaseStart_ = now;
      }
      break;
    case Phase::Wait:
      // Dying takes precedence over going back, and both over cutting. A negative value switches
      // either off, so 0 would act as soon as the pin arrives.
      if (plan_.dieAfter >= 0.0f) {
        if (now - phaseStart_ + kSlack < plan_.dieAfter) break;
        // The death is asked for directly and the game is left to notice it: the Lose state found
        // at the top of a later tick ends the attempt. Setting cutAt_ starts the timeout for that
        // wait.
        if (Player* p = PGBehaviour::player()) p->Die();
        phase_ = Phase::Watch;
        cutAt_ = now;
        break;
      }
      if (plan_.backAfter >= 0.0f) {
        if (now - phaseStart_ + kSlack < plan_.backAfter) break;
        if (game->menuGame && game->menuGame->bBack) game->menuGame->bBack->onClick().invoke();
        phase_ = Phase::Watch;
        return tick();  // home at once, unless an interstitial shows first
      }
      if (now - phaseStart_ + kSlack >= plan_.waitBeforeCut) {
        phase_ = Phase::Cut;
        phaseStart_ = now;
      }
      break;
    // The button's parent being shown is taken as permission to cut. A pin that has stopped
    // outside a cutting area therefore ends as NoCut once the short wait is over.
    case Phase::Cut: {
      PressableButton* cut = game->menuGame ? game->menuGame->cutButton.get() : nullptr;
      engine::GameObject* holder = cut ? cut->gameObject().parent() : nullptr;
      if (!cut || !holder || !holder->activeInHierarchy()) {
        // Trigger reports come after the next physics step: give the area a moment to answer.
        if (now - phaseStart_ < 0.1) break;
        return finish(Outcome::NoCut);
      }
      // The calls follow the order of a real touch: down, up, click. The click belongs to a
      // separate Button component, which may be absent.
      engine::PointerEventData e;
      cut->OnPointerDown(e);
      cut->OnPointerUp(e);
      if (auto* button = cut->gameObject().getComponent<engine::Button>()) button->onClick().invoke();
      phase_ = Phase::Watch;
      // A tear already seen keeps its earlier time, so cutToEnd measures from the true start of
      // the fall.
      if (cutAt_ < 0.0) cutAt_ = now;
      break;
    }
    case Phase::Watch:
      // A run that goes back ends when the home screen appears, which may be several ticks later
      // if an ad comes first.
      if (plan_.backAfter >= 0.0f) {
        if (game->state() == Game::States::Home) return finish(Outcome::Abandoned);
        break;
      }
      // The game itself ends every level that is not won; this only guards against one that
      // does not.
      if (now - cutAt_ > kTimeout) return finish(Outcome::TimedOut);
      break;
    case Phase::Done: break;
  }
  return outcome_;
}

namespace {

// The track as it is once every track-lock switch of the map has extended it, in world space,
// into `out`; `items` is a buffer for the switches found.
void finalTrack(Map& map, std::vector<glm::vec3>& out, std::vector<TrackLockSwitchItem*>& items) {
  // Works on a copy, so the map's own path stays as it is. The index also goes through a local,
  // which keeps the switch's fromIndex unchanged. Points are joined in the path's own space and
  // moved to world space last, because the switches' points are applied to local ones.
  out.assign(map.trackPath->points.begin(), map.trackPath->points.end());
  items.clear();
  map.gameObject().collectInChildren(items, false);
  for (TrackLockSwitchItem* item : items) {
    int from = item->fromIndex;
    TrackLockSwitchItem::ApplyPoints(out, from, item->newPoints);
  }
  for (glm::vec3& p : out) p = map.trackPath->transform().transformPoint(p);
}

std::vector<glm::vec3> finalTrack(Map& map) {
  std::vector<glm::vec3> track;
  std::vector<TrackLockSwitchItem*> items;
  finalTrack(map, track, items);
  return track;
}

}  // namespace

// Moves the finger one frame's distance along the track and pulls the pin after it; true means the
// drag is over. The game, map, pin and track must exist, which tick checks before calling.
bool PlanRunner::moveTowards(float target) {
  Map* map = PGBehaviour::game()->map();
  // Fractions are of the track as its switches will have made it; the pin follows the point as
  // far as the track reaches now.
  // Worked out again only when the track changed (a switch extended it) or moved.
  const glm::mat4 placed = map->trackPath->transform().localToWorldMatrix();
  if (track_.empty() || trackSource_ != map->trackPath->points || trackPlaced_ != placed) {
    trackSource_.assign(map->trackPath->points.begin(), map->trackPath->points.end());
    trackPlaced_ = placed;
    finalTrack(*map, track_, trackItems_);
  }
  const std::vector<glm::vec3>& track = track_;
  // The floor keeps the division below finite for a track with no length. The step is a fraction
  // of the track: 0.1 units in a frame on a track of 4 is 0.025.
  const float length = std::max(engine::polylineLength(track), 1e-3f);
  const float step = kDragSpeed * runtime_.world().time().deltaTime / length;
  target = std::clamp(target, 0.0f, 1.0f);
  // Works in both directions and cannot overshoot: from 0.49 with a step of 0.025 towards 0.5, the
  // result is 0.5 itself.
  position_ = position_ < target ? std::min(target, position_ + step) : std::max(target, position_ - step);
  // Taken before the drag, so that the last test can tell whether the pin still moved. That test
  // ends the drag for a pin held short of its target, which would otherwise keep the runner here.
  const glm::vec3 before = map->pin->transform().position();
  if (map->pin->pinDrag) map->pin->pinDrag->dragTowards(engine::pointAlongPolyline(track, position_));
  if (std::abs(position_ - target) >= 1e-6f) return false;
  // The finger is there: done once the pin is too, or cannot come any closer.
  const glm::vec3 pin = map->pin->transform().position();
  return glm::distance(pin, engine::pointAlongPolyline(track, target)) < 0.01f || glm::distance(pin, before) < 1e-5f;
}

// Walks the final track at samples + 1 evenly spaced points and returns the stretches inside a
// cutting area, as fractions. With 10 samples and points 3 to 5 inside, the span is 0.3 to 0.5.
// Ends are exact to one sample, and samples must be above zero because it is the divisor.
std::vector<std::pair<float, float>> cuttingSpans(Runtime&, int samples) {
  std::vector<std::pair<float, float>> spans;
  Game* game = PGBehaviour::game();
  Map* map = game ? game->map() : nullptr;
  if (!map || !map->trackPath) return spans;
  std::vector<glm::mat4> boxes;
  for (CanCutArea* area : map->gameObject().getComponentsInChildren<CanCutArea>()) {
    if (!area->gameObject().getComponent<engine::BoxCollider>()) continue;
    // Inverting each area's matrix once lets a world point be tested against a plain unit box,
    // whatever the area's rotation or scale. Depth is not compared.
    boxes.push_back(glm::inverse(area->transform().localToWorldMatrix()));
  }
  auto inside = [&](const glm::vec3& p) {
    for (const glm::mat4& inv : boxes) {
      const glm::vec3 l = glm::vec3(inv * glm::vec4(p, 1.0f));
      // The area's collider is a unit box scaled by its transform; the pin counts once its centre is in.
      if (std::abs(l.x) <= 0.5f && std::abs(l.y) <= 0.5f) return true;
    }
    return false;
  };
  const std::vector<glm::vec3> track = finalTrack(*map);
  float start = -1.0f;
  for (int i = 0; i <= samples; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(samples);
    const bool in = inside(engine::pointAlongPolyline(track, t));
    if (in && start < 0) start = t;
    if (!in && start >= 0) {
      spans.emplace_back(start, static_cast<float>(i - 1) / static_cast<float>(samples));
      start = -1.0f;
    }
  }
  // A track that ends inside an area has no outside point to close its last span, so it is closed
  // at 1.
  if (start >= 0) spans.emplace_back(start, 1.0f);
  return spans;
}

}  // namespace app

namespace app {

// The text is checked first and then parsed again as plain JSON, because the callers need the raw
// entries. If the file cannot be used, the result is an empty object and each level falls back to
// the default Plan.
nlohmann::json loadPlans(Runtime& runtime) {
  const std::filesystem::path file = runtime.resources().root() / "Maps/Plans.json";
  std::string text;
  PlanTable checked;
  std::vector<std::string> problems;
  std::string error;
  if (!readPlanText(file, text, error) || !parsePlans(text, file.string(), checked, problems, error)) {
    engine::Log::error("autoplay: " + error + "; the pin goes to the middle of each track");
    return nlohmann::json::object();
  }
  for (const std::string& p : problems) engine::Log::error("autoplay: " + p + "; that level plays without a plan");
  // The checked entries as the file has them, with what the checks leave aside (a losing plan).
  const nlohmann::json all = nlohmann::json::parse(text, nullptr, false);
  nlohmann::json plans = nlohmann::json::object();
  for (const auto& entry : checked) {
    const std::string key = std::to_string(entry.first);
    // Entries that passed the checks are copied under their number as text, so level 7 is looked
    // up as "7".
    if (all.is_object() && all.contains(key)) plans[key] = all[key];
  }
  return plans;
}

// True means something covers the game, whether or not it was tapped this time, and the driver
// then leaves the game alone. Taps go in as input events at the button's centre, so they take the
// same way as a finger.
bool tapThroughAds(Runtime& runtime) {
  auto tap = [&](engine::Button& b) {
    const glm::vec2 at = b.gameObject().getComponent<engine::RectTransform>()->screenRect().center();
    runtime.input().push({engine::PointerEventType::Down, 0, at});
    runtime.input().push({engine::PointerEventType::Up, 0, at});
  };
  if (engine::AdSdk* sdk = engine::AdSdk::of(runtime.world());
      sdk && (sdk->isFullscreenAdShowing() || sdk->isDebuggerOpen())) {
    // A rewarded ad stays open until it has granted its reward. Other formats, and the debugger on
    // its own, are closed as soon as a close button is visible.
    const bool waitForReward = sdk->isFullscreenAdShowing() && sdk->showingFormat() == engine::AdFormat::Rewarded &&
                               !sdk->showingRewardGranted();
    engine::Button* close = sdk->visibleCloseButton();
    // One tap, then a few frames for it to land.
    static uint64_t tappedAt = 0;
    const uint64_t frame = runtime.world().time().frameCount;
    // After a tap in frame 100, frames 100 to 102 are skipped and 103 may tap again. Zero stands
    // for no tap yet, and the first comparison keeps the unsigned subtraction from wrapping if the
    // frame count has started over.
    const bool justTapped = tappedAt <= frame && frame - tappedAt < 3 && tappedAt != 0;
    if (close && !waitForReward && !justTapped) {
      tappedAt = frame;
      std::printf("autoplay: closed %s after %.1f s\n",
                  sdk->isDebuggerOpen() ? "the ad debugger"
                                        : engine::adFormatName(sdk->showingFormat()),
                  sdk->showingSeconds());
      std::fflush(stdout);
      tap(*close);
    }
    return true;
  }
  PGManager* hub = PGManager::instance.get();
  GdprManager* gdpr = hub ? hub->gdprManager() : nullptr;
  if (gdpr && gdpr->IsShown()) {
    if (gdpr->bS1Accept && gdpr->bS1Accept->gameObject().activeInHierarchy()) tap(*gdpr->bS1Accept);
    return true;
  }
  return false;
}

float finalTrackLength(Runtime&) {
  Game* game = PGBehaviour::game();
  Map* map = game ? game->map() : nullptr;
  return map && map->trackPath ? engine::polylineLength(finalTrack(*map)) : 0.0f;
}

// A saw's period is the time there and back: a path of length 3 at speed 2 takes 2 * 3 / 2 = 3 s.
// The longest one counts, and 0 means no moving saw. The negated comparison also turns away a
// speed that is not a number.
float sawPeriod(Runtime&) {
  Game* game = PGBehaviour::game();
  Map* map = game ? game->map() : nullptr;
  float period = 0.0f;
  if (!map) return period;
  for (SawAnimation* saw : map->gameObject().getComponentsInChildren<SawAnimation>()) {
    if (saw->pathPos.size() < 2 || !(saw->moveSpeed > 0.0f)) continue;
    period = std::max(period, 2.0f * engine::polylineLength(saw->pathPos) / saw->moveSpeed);
  }
  return period;
}

bool hasSwitches(Runtime&) {
  Game* game = PGBehaviour::game();
  Map* map = game ? game->map() : nullptr;
  return map && !map->gameObject().getComponentsInChildren<SwitchElement>().empty();
}

// Autoplay --------------------------------------------------------------------------------------

/// The plans file read once: by template index as the file writes it, the plan to win and the
/// losing plan where there is one.
struct AutoplayDriver::StoredPlans {
  // lose is meaningful just when hasLose is set; otherwise it holds the defaults of Plan.
  struct Entry {
    Plan win;
    bool hasLose = false;
    Plan lose;
  };
  std::map<std::string, Entry, std::less<>> byMap;
};

namespace {

// The number is read from after the prefix up to the first character that is no digit: "Map12"
// gives 12, as does "Map12 copy". A name without the prefix gives -1.
int templateIndexOf(Map& map) {
  const std::string& n = map.gameObject().name();
  return n.rfind("Map", 0) == 0 ? std::atoi(n.c_str() + 3) : -1;
}

}  // namespace

// All plans are converted here, so starting an attempt later is a lookup with no JSON reading. A
// table that is not an object leaves the map empty.
AutoplayDriver::AutoplayDriver(Runtime& runtime, const nlohmann::json& plans, RehearsalFor rehearsal)
    : runtime_(runtime), plans_(std::make_unique<StoredPlans>()), rehearsalFor_(std::move(rehearsal)) {
  if (plans.is_object()) {
    for (const auto& [key, stored] : plans.items()) {
      StoredPlans::Entry& entry = plans_->byMap[key];
      entry.win = planFrom(stored);
      entry.hasLose = stored.is_object() && stored.contains("lose");
      if (entry.hasLose) entry.lose = planFrom(stored["lose"]);
    }
  }
  runner_ = std::make_unique<PlanRunner>(runtime_, Plan{});
  attempts_.reserve(kReservedAttempts);
}

// Defined here because the unique_ptr can destroy StoredPlans only where that type is complete.
AutoplayDriver::~AutoplayDriver() = default;

void AutoplayDriver::startAttempt(int level, int map) {
  // Up to 11 characters: the name of a map fits in the string's own buffer.
  const auto entry = plans_->byMap.find(std::to_string(map));
  const StoredPlans::Entry* stored = entry != plans_->byMap.end() ? &entry->second : nullptr;
  current_ = Attempt{};
  current_.level = level;
  current_.map = map;
  Plan plan = stored ? stored->win : Plan{};
  // A rehearsal is asked for when the level differs from the one before. On reaching level 4 the
  // first attempt is the rehearsal; the next finds rehearsedLevel_ equal to 4 and plays the
  // winning plan.
  const Rehearsal r = rehearsalFor_ && rehearsedLevel_ != level ? rehearsalFor_(level) : Rehearsal{};
  rehearsedLevel_ = level;
  if (r.kind == Rehearsal::Kind::Loss || r.kind == Rehearsal::Kind::Death) {
    if (r.kind == Rehearsal::Kind::Loss && stored && stored->hasLose) {
      plan = stored->lose;
    } else {
      plan.dieAfter = 0.3f;  // the body dies where the winning plan would cut
    }
    current_.rehearsal = r.kind;
  } else if (r.kind == Rehearsal::Kind::Back) {
    const float length = std::max(finalTrackLength(runtime_), 1e-3f);
    plan = Plan{};
    // Metres become a fraction of the final track: 2 on a track of 8 aims at 0.25. Longer
    // distances than the track stop at its end.
    plan.pinTarget = std::clamp(r.backMetres / length, 0.0f, 1.0f);
    plan.backAfter = 0.5f;
    current_.rehearsal = r.kind;
  }
  // Rehearsals leave triedLevel_ alone, so the first real attempt after one still counts as the
  // first.
  if (current_.rehearsal == Rehearsal::Kind::None) {
    current_.first = triedLevel_ != level;
    triedLevel_ = level;
  }
  runner_->restart(plan);
  running_ = true;
}

// The measurements are copied from the runner now, since its next restart clears them. A rehearsal
// is recorded and printed, as in "loss first: lost", but leaves the count of failures unchanged.
void AutoplayDriver::finishAttempt(Outcome o) {
  current_.outcome = o;
  current_.cutToEnd = runner_->cutToEnd();
  current_.stretch = runner_->stretch();
  attempts_.push_back(current_);
  if (printing_) {
    const char* what = current_.rehearsal == Rehearsal::Kind::None ? "" : rehearsalName(current_.rehearsal);
    std::printf("autoplay: level %d (Map%d): %s%s%s\n", current_.level, current_.map, what, *what ? " first: " : "",
                outcomeName(o));
    std::fflush(stdout);
  }
  if (current_.rehearsal != Rehearsal::Kind::None) return;
  // Counts failures in a row; a win sets it to zero, and so does skipping a level, which gives the
  // next one its full number of attempts.
  failures_ = o == Outcome::Won ? 0 : failures_ + 1;
  if (failures_ >= kMaxAttempts && PGBehaviour::dataManager()) {
    // Rather than loop for ever on a level that cannot be won, move on (and say so).
    if (printing_) {
      std::printf("autoplay: level %d (Map%d): skipped after %d attempts\n", current_.level, current_.map, failures_);
    }
    PGBehaviour::dataManager()->NextLevel();
    if (PGBehaviour::resourcesManager()) PGBehaviour::resourcesManager()->mapLast.reset();
    failures_ = 0;
  }
}

// running_ means an attempt has been started, pendingPress_ that it is over and its screen still
// has to be left. Ads come first because they would cover whatever is pressed next.
void AutoplayDriver::tick() {
  if (tapThroughAds(runtime_)) return;
  Game* game = PGBehaviour::game();
  if (!game || !game->map()) return;
  if (pendingPress_) {
    // Back home for the next attempt, once the end screen has been up for a moment (its buttons
    // are wired when it starts): Next after a win, Retry after a loss, back otherwise.
    if (game->state() != Game::States::Home) {
      if (runtime_.world().time().time < pressAt_) return;
      engine::Button* b = nullptr;
      if (game->state() == Game::States::Win && game->menuWin) b = game->menuWin->bNext.get();
      else if (game->state() == Game::States::Lose && game->menuLose) b = game->menuLose->bRetry.get();
      else if (game->menuGame) b = game->menuGame->bBack.get();
      if (b) b->onClick().invoke();
      // The press is repeated every 0.2 s until the home screen is reached, in case one has no
      // effect.
      pressAt_ = runtime_.world().time().time + 0.2;
      return;
    }
    // Once home, both flags are cleared and the code falls through, so the next attempt starts in
    // this same tick.
    pendingPress_ = false;
    running_ = false;
  }
  if (!running_) {
    if (game->state() != Game::States::Home) return;
    startAttempt(PGBehaviour::dataManager() ? PGBehaviour::dataManager()->GetLevel() : 0, templateIndexOf(*game->map()));
  }
  const Outcome o = runner_->tick();
  if (o == Outcome::Running) return;
  finishAttempt(o);
  // Going back has already led to the home screen, so there is no end screen to press and the next
  // tick can start afresh.
  if (o == Outcome::Abandoned && game->state() == Game::States::Home) {
    running_ = false;
    return;
  }
  pendingPress_ = true;
  pressAt_ = runtime_.world().time().time + 0.6;
}

// Follows levels upward from 1 and looks at first real attempts alone. Level 1 won, then 2 lost
// and won on the retry, gives 1. A run that begins at level 5 gives 0, as level 1 is not among its
// attempts.
int AutoplayDriver::firstAttemptWinsInARow() const {
  int next = 1;
  for (const Attempt& a : attempts_) {
    if (!a.first || a.level != next) continue;
    if (a.outcome != Outcome::Won) break;
    ++next;
  }
  return next - 1;
}

}  // namespace app
