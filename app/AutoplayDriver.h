#pragma once

#include <memory>

#include "app/Autoplay.h"
#include "app/PlanFile.h"

namespace app {

class Runtime;

/// Plays the levels with the stored plans of the level checker, one after the other (--autoplay).
/// Call tick() before every frame.
class AutoplayDriver {
 public:
  AutoplayDriver(Runtime& runtime, PlanTable plans) : runtime_(runtime), plans_(std::move(plans)) {}

  void tick();
  /// Level attempts finished so far (won, lost or given up).
  int attempts() const { return attempts_; }

 private:
  Runtime& runtime_;
  PlanTable plans_;
  std::unique_ptr<PlanRunner> runner_;
  int templateIndex_ = -1;
  int level_ = 0;
  bool pendingPress_ = false;
  double pressAt_ = 0.0;
  int failures_ = 0;
  int attempts_ = 0;
  static constexpr int kMaxAttempts = 3;
};

/// The plans stored beside the level templates (Maps/Plans.json of the resources folder); an
/// unreadable file or entry costs only its plans, with a log line naming the file and entry.
PlanTable loadPlans(Runtime& runtime);

}  // namespace app
