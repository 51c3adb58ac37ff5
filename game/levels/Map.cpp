#include "game/levels/Map.h"

#include "engine/core/GameObject.h"
#include "engine/input/Path.h"
#include "engine/rope/Rope.h"
#include "game/mechanics/MovablePin.h"
#include "game/mechanics/Switches.h"
#include "game/ui/Tutorial.h"

void Map::awake() {
  PGBehaviour::awake();
  trackPath = engine::Ref<engine::Path>(gameObject().getComponentInChildren<engine::Path>());
  pin = engine::Ref<MovablePin>(gameObject().getComponentInChildren<MovablePin>());
  rope = pin ? engine::Ref<engine::Rope>(pin->gameObject().getComponentInChildren<engine::Rope>()) : nullptr;
  isTutoMap = gameObject().getComponent<MapTutorial>() != nullptr;
  // The pin's rope solver moves under the map in its first frame (MovablePin::start).
  gameObject().reserveChildren(gameObject().children().size() + 1);
  // Room for the points the track's switches add in play, while the level loads.
  if (trackPath) {
    size_t room = trackPath->points.size();
    for (const TrackLockSwitchItem* s : gameObject().getComponentsInChildren<TrackLockSwitchItem>(true)) {
      room += s->newPoints.size();
    }
    trackPath->points.reserve(room);
  }
}
