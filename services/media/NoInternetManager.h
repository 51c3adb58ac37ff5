#pragma once

#include "services/hub/BaseManager.h"

/// Keeps the no-network overlay in step with the device's reachability. Not wired yet: the
/// check does nothing, and `checks` counts the calls so the caller's gating can be observed.
class NoInternetManager : public BaseManager {
 public:
  void CheckInternet() { ++checks; }
  int checks = 0;
};
