#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"

namespace app {

class Runtime;

/// Plays the levels with the stored plans of the level checker, one after the other (--autoplay).
/// Call tick() before every frame.
class AutoplayDriver {
 public:
  AutoplayDriver(Runtime& runtime, nlohmann::json plans) : runtime_(runtime), plans_(std::move(plans)) {}

  void tick();
  /// Level attempts finished so far (won, lost or given up).
  int attempts() const { return attempts_; }

 private:
  Runtime& runtime_;
  nlohmann::json plans_;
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
/// empty object, with a log line, when there are none.
nlohmann::json loadPlans(Runtime& runtime);

}  // namespace app
