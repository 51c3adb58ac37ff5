// The plan file (Maps/Plans.json) that autoplay and the level checker read.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/PlanFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  app::PlanTable plans;
  std::vector<std::string> problems;
  std::string error;
  if (app::parsePlans(snipdrop::fuzz::asText(data, size), "Plans.json", plans, problems, error)) {
    for (const auto& [index, plan] : plans) {
      // What the reader promises its callers.
      if (index < 0 || index > app::kMaxPlanIndex || !(plan.pinTarget >= 0.0f && plan.pinTarget <= 1.0f)) __builtin_trap();
    }
  }
  return 0;
}
