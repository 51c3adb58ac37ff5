#pragma once

#include "services/hub/BaseManager.h"

/// The rate-this-game popup as the ad controller sees it: whether it is on screen.
class RateManager : public BaseManager {
 public:
  /// Opens the popup; without `force` only when the popup's own conditions allow it (none yet).
  void Show(bool force = false) {
    if (force) _popupShown = true;
  }
  /// The popup is on screen.
  bool IsShow() const { return _popupShown; }

 private:
  bool _popupShown = false;
};
