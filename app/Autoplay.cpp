#include "app/Autoplay.h"

#include <algorithm>
#include <cstdio>
#include <cmath>

#include <glm/geometric.hpp>

#include "app/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/sdk/ads/AdSdk.h"
#include "engine/ui/RectTransform.h"
#include "services/ads/GdprManager.h"
#include "services/hub/PGManager.h"
#include "engine/core/GameObject.h"
#include "engine/input/FingerSelectable.h"
#include "engine/input/Path.h"
#include "engine/input/PathDrag.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/mechanics/Player.h"
#include "game/mechanics/Switches.h"
#include "game/mechanics/Traps.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEventData.h"
#include "game/levels/Map.h"
#include "game/mechanics/MovablePin.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"

namespace app {

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::Running: return "running";
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    case Outcome::NoCut: return "no-cut";
    case Outcome::TimedOut: return "timed-out";
  }
  return "?";
}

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
  if (phase_ != Phase::WaitHome) {
    if (game->state() == Game::States::Win) return finish(Outcome::Won);
    if (game->state() == Game::States::Lose) return finish(Outcome::Lost);
  }
  switch (phase_) {
    case Phase::WaitHome:
      // Like a player, look at the home screen for a moment: the new map's objects start, and the
      // body comes to hang still.
      if (game->state() != Game::States::Home) {
        phaseStart_ = now;
        break;
      }
      if (now - phaseStart_ < kHomeWait + plan_.startDelay) break;
      if (map && map->pin && map->trackPath && game->menuHome && game->menuHome->bPlay) {
        game->menuHome->bPlay->onClick().invoke();
        if (game->state() != Game::States::Playing) break;
        if (map->pin->pinSelectable) map->pin->pinSelectable->select(0);
        position_ = 0.0f;
        phase_ = plan_.via >= 0.0f ? Phase::DragVia : Phase::Drag;
        phaseStart_ = now;
      }
      break;
    case Phase::DragVia:
      if (!map || !map->pin || !map->trackPath) return finish(Outcome::NoCut);
      if (moveTowards(plan_.via)) {
        phase_ = Phase::WaitVia;
        phaseStart_ = now;
      }
      break;
    case Phase::WaitVia:
      if (now - phaseStart_ + 1e-9 >= plan_.viaWait) phase_ = Phase::Drag;
      break;
    case Phase::Drag:
      if (!map || !map->pin || !map->trackPath) return finish(Outcome::NoCut);
      if (moveTowards(plan_.pinTarget)) {
        phase_ = Phase::Wait;
        phaseStart_ = now;
      }
      break;
    case Phase::Wait:
      if (now - phaseStart_ + 1e-9 >= plan_.waitBeforeCut) {
        phase_ = Phase::Cut;
        phaseStart_ = now;
      }
      break;
    case Phase::Cut: {
      PressableButton* cut = game->menuGame ? game->menuGame->cutButton.get() : nullptr;
      engine::GameObject* holder = cut ? cut->gameObject().parent() : nullptr;
      if (!cut || !holder || !holder->activeInHierarchy()) {
        // Trigger reports come after the next physics step: give the area a moment to answer.
        if (now - phaseStart_ < 0.1) break;
        return finish(Outcome::NoCut);
      }
      engine::PointerEventData e;
      cut->OnPointerDown(e);
      cut->OnPointerUp(e);
      if (auto* button = cut->gameObject().getComponent<engine::Button>()) button->onClick().invoke();
      phase_ = Phase::Watch;
      phaseStart_ = now;
      restSince_ = now;
      break;
    }
    case Phase::Watch: {
      if (now - phaseStart_ > kTimeout) return finish(Outcome::TimedOut);
      // A body that has come to rest, or left the level, without an outcome will not get one:
      // the zones decide within about 1.25 s of a part coming to them.
      Player* p = PGBehaviour::player();
      EntityRagdoll* ragdoll = p ? p->gameObject().getComponent<EntityRagdoll>() : nullptr;
      engine::Rigidbody* spine = ragdoll ? ragdoll->spineRigidbody.get() : nullptr;
      if (spine && !p->isDead) {
        if (spine->transform().position().y < -30.0f) return finish(Outcome::TimedOut);
        if (glm::length(spine->velocity()) > 0.15f) restSince_ = now;
        if (now - restSince_ > 2.5) return finish(Outcome::TimedOut);
      }
      break;
    }
    case Phase::Done: break;
  }
  return outcome_;
}

namespace {

// The track as it is once every track-lock switch of the map has extended it, in world space.
std::vector<glm::vec3> finalTrack(Map& map) {
  std::vector<glm::vec3> local = map.trackPath->points;
  for (TrackLockSwitchItem* item : map.gameObject().getComponentsInChildren<TrackLockSwitchItem>()) {
    int from = item->fromIndex;
    TrackLockSwitchItem::ApplyPoints(local, from, item->newPoints);
  }
  for (glm::vec3& p : local) p = map.trackPath->transform().transformPoint(p);
  return local;
}

}  // namespace

bool PlanRunner::moveTowards(float target) {
  Map* map = PGBehaviour::game()->map();
  // Fractions are of the track as its switches will have made it; the pin follows the point as
  // far as the track reaches now.
  // Worked out again only when the track changed (a switch extended it) or moved.
  const glm::mat4 placed = map->trackPath->transform().localToWorldMatrix();
  if (track_.empty() || trackSource_ != map->trackPath->points || trackPlaced_ != placed) {
    trackSource_ = map->trackPath->points;
    trackPlaced_ = placed;
    track_ = finalTrack(*map);
  }
  const std::vector<glm::vec3>& track = track_;
  const float length = std::max(engine::polylineLength(track), 1e-3f);
  const float step = kDragSpeed * runtime_.world().time().deltaTime / length;
  target = std::clamp(target, 0.0f, 1.0f);
  position_ = position_ < target ? std::min(target, position_ + step) : std::max(target, position_ - step);
  if (map->pin->pinDrag) map->pin->pinDrag->dragTowards(engine::pointAlongPolyline(track, position_));
  return std::abs(position_ - target) < 1e-6f;
}

std::vector<std::pair<float, float>> cuttingSpans(Runtime&, int samples) {
  std::vector<std::pair<float, float>> spans;
  Game* game = PGBehaviour::game();
  Map* map = game ? game->map() : nullptr;
  if (!map || !map->trackPath) return spans;
  std::vector<glm::mat4> boxes;
  for (CanCutArea* area : map->gameObject().getComponentsInChildren<CanCutArea>()) {
    if (!area->gameObject().getComponent<engine::BoxCollider>()) continue;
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
  if (start >= 0) spans.emplace_back(start, 1.0f);
  return spans;
}

}  // namespace app

namespace app {

bool tapThroughAds(Runtime& runtime) {
  auto tap = [&](engine::Button& b) {
    const glm::vec2 at = b.gameObject().getComponent<engine::RectTransform>()->screenRect().center();
    runtime.input().push({engine::PointerEventType::Down, 0, at});
    runtime.input().push({engine::PointerEventType::Up, 0, at});
  };
  if (engine::AdSdk* sdk = engine::AdSdk::of(runtime.world());
      sdk && (sdk->isFullscreenAdShowing() || sdk->isDebuggerOpen())) {
    const bool waitForReward = sdk->isFullscreenAdShowing() && sdk->showingFormat() == engine::AdFormat::Rewarded &&
                               !sdk->showingRewardGranted();
    engine::Button* close = sdk->visibleCloseButton();
    // One tap, then a few frames for it to land.
    static uint64_t tappedAt = 0;
    const uint64_t frame = runtime.world().time().frameCount;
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

bool hasMovingSaws(Runtime&) {
  Game* game = PGBehaviour::game();
  Map* map = game ? game->map() : nullptr;
  if (!map) return false;
  for (SawAnimation* saw : map->gameObject().getComponentsInChildren<SawAnimation>()) {
    if (saw->pathPos.size() >= 2) return true;
  }
  return false;
}

bool hasSwitches(Runtime&) {
  Game* game = PGBehaviour::game();
  Map* map = game ? game->map() : nullptr;
  return map && !map->gameObject().getComponentsInChildren<SwitchElement>().empty();
}

}  // namespace app
