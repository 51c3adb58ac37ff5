#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Ads;
class PGManager;
struct PGConfig;

/// Base of the service hub and of every service manager: finds the hub and the cross-promotion
/// object in the scene, and carries the quit flag with its teardown hook.
///
/// A manager is a child object of the hub. It runs BaseManager::awake() first in its own awake,
/// then reaches everything through `pgManager()` (which may be null when a scene has no hub).
class BaseManager : public engine::Behaviour {
 public:
  /// The hub, found by the scene search of awake(); null when there is none.
  static PGManager* pgManager() { return PGMANAGER.get(); }
  /// The cross-promotion object, found by the same search; null when there is none.
  static Ads* crossPromo() { return CROSSPROMO.get(); }

 protected:
  void awake() override;
  void onApplicationQuit() override { isQuitting = true; }
  void onDestroy() override;
  /// Teardown that must not run while the app quits.
  virtual void OnDisposeNotQuitting() {}

  /// The hub's configuration record, or a record with the defaults when there is no hub.
  static const PGConfig& pgConfig();

  bool isQuitting = false;

 private:
  static bool IsInit() { return PGMANAGER && CROSSPROMO; }
  void walkForHubAndBox();

  static engine::Ref<PGManager> PGMANAGER;
  static engine::Ref<Ads> CROSSPROMO;
};
