#pragma once

#include "services/hub/BaseManager.h"

/// The settings panel: a hidden panel object shown over the current screen.
class SettingManager : public BaseManager {
 public:
  /// Shows the panel (the first child object of this manager, if any).
  void Show();
  void Hide();
  bool IsShown() const { return _shown; }

 private:
  bool _shown = false;
};
