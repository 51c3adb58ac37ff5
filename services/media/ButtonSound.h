#pragma once

#include "services/hub/BaseManager.h"

/// Placed on an interface button: a press plays the button sound (through the sound manager, so
/// under the player's effect toggle).
class ButtonSound : public BaseManager {
 protected:
  void start() override;
};
