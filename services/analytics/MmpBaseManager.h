#pragma once

#include <string>

#include "services/hub/BaseManager.h"

namespace engine::sdk {
class SdkCallRecorder;
}

/// Base of the attribution adapters (one per measurement SDK) that MmpManager drives.
class MmpBaseManager : public BaseManager {
 public:
  /// Starts the SDK.
  virtual void Init() {}
  /// Reports a named event to the SDK.
  virtual void SendEvent(const std::string& eventName) {}
  /// Passes the user's consent decision on.
  virtual void SetConsent(bool consent) {}

 protected:
  /// The player's stored answer to analytics consent (true when there is no store).
  bool StoredConsent() const;
  /// Where the SDKs record their calls (the attribution manager's events.jsonl), or null.
  engine::sdk::SdkCallRecorder* Recorder() const;
};
