#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PGManager;

/// Base of the service hub and of every service manager: finds the hub in the scene, and carries
/// the quit flag with its teardown hook.
class BaseManager : public engine::Behaviour {
 public:
  static PGManager* pgManager() { return PGMANAGER.get(); }

 protected:
  void awake() override;
  void onApplicationQuit() override { isQuitting = true; }
  void onDestroy() override;
  virtual void OnDisposeNotQuitting() {}
  bool IsInit() const { return static_cast<bool>(PGMANAGER); }

  bool isQuitting = false;

 private:
  static engine::Ref<PGManager> PGMANAGER;
};
