#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "services/analytics/AttributionEventLog.h"
#include "services/analytics/MmpBaseManager.h"
#include "services/hub/BaseManager.h"

class AdjustManager;
class SdkCallLog;
class TenjinManager;

namespace engine::sdk {
class SdkCallRecorder;
}

/// The attribution manager: starts the enabled attribution adapters, forwards milestone events
/// to them and passes the consent decision on. Every event it is handed is also recorded in
/// events.jsonl in the data folder (AttributionEventLog), so the events can be seen from outside.
class MmpManager : public BaseManager {
 public:
  MmpManager();
  ~MmpManager() override;

  /// The adapter objects, set in the scene; each is enabled by its configuration switch.
  engine::Ref<AdjustManager> adjustManager;
  engine::Ref<TenjinManager> tenjinManager;

  /// Raised once, inside the first Init(), after the adapters have been started.
  engine::Event<> OnMmpsInit;

  /// Starts the enabled adapters in order (each one's object is made active first), then raises
  /// OnMmpsInit. Later calls do nothing.
  void Init();
  /// Records the event and forwards it to every enabled adapter, in order.
  void SendEvent(const std::string& eventName);
  /// Forwards the consent decision to every enabled adapter, in order.
  void SetConsent(bool consent);

  /// Whether Init() has run.
  bool IsInit() const { return _initialized; }
  /// The enabled adapters, in the order they are started.
  std::vector<MmpBaseManager*> adapters() const;
  /// Adds an enabled adapter (after those added before).
  void AddAdapter(MmpBaseManager& adapter) { _mmps.emplace_back(&adapter); }

  const AttributionEventLog& eventLog() const { return _eventLog; }
  /// Where the adapters' SDKs record their calls (the same events.jsonl).
  engine::sdk::SdkCallRecorder* sdkRecorder() const;

 protected:
  void awake() override;

 private:
  void OpenEventLog();
  /// `f` called on each enabled adapter in order, without making a list of them.
  template <class F>
  void forEachAdapter(F&& f) const {
    for (const engine::Ref<MmpBaseManager>& a : _mmps) {
      if (a) f(*a.get());
    }
  }

  std::vector<engine::Ref<MmpBaseManager>> _mmps;
  AttributionEventLog _eventLog;
  std::unique_ptr<SdkCallLog> _sdkCalls;
  bool _eventLogOpen = false;
  bool _initialized = false;
};
