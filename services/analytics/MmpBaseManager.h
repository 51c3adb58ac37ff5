#pragma once

#include <string>

#include "services/hub/BaseManager.h"

/// Base of the attribution adapters (one per measurement SDK) that MmpManager drives.
class MmpBaseManager : public BaseManager {
 public:
  /// Starts the SDK.
  virtual void Init() {}
  /// Reports a named event to the SDK.
  virtual void SendEvent(const std::string& eventName) {}
  /// Passes the user's consent decision on.
  virtual void SetConsent(bool consent) {}
};
