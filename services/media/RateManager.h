#pragma once

#include "services/hub/BaseManager.h"

namespace engine {
class RateBox;
}

/// Hands the store identifiers to the rate-this-game popup and opens it after a won level when
/// the configuration allows it (and the popup's own conditions hold).
class RateManager : public BaseManager {
 public:
  /// Opens the popup: at once when `force`, otherwise only if its display conditions are met.
  void Show(bool force = false);
  /// The popup is on screen.
  bool IsShow() const;
  /// After a won level, when the configuration's RateBoxShow is on: counts the win and Show().
  void OnGameFinished(bool levelComplete);

 protected:
  void start() override;

 private:
  static engine::RateBox* box();
};
