/*
 * Ties component type names to their classes and, for two of them, to a function that fills public
 * fields by name through a field reader.
 */
#include "services/analytics/AnalyticsRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "services/analytics/AdjustManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/FBManager.h"
#include "services/analytics/MmpManager.h"
#include "services/analytics/RequestManager.h"
#include "services/analytics/TenjinManager.h"

void registerAnalyticsComponents(engine::ComponentRegistry& r) {
  using engine::FieldReader;
  // The strings are the names the fields are read under, so renaming one here cuts it off from
  // data that uses the old name.
  r.add<MmpManager>("MmpManager", [](MmpManager& c, FieldReader& f) {
    f("adjustManager", c.adjustManager);
    f("tenjinManager", c.tenjinManager);
  });
  r.add<AdjustManager>("AdjustManager");
  r.add<TenjinManager>("TenjinManager", [](TenjinManager& c, FieldReader& f) { f("apiKey", c.apiKey); });
  r.add<RequestManager>("RequestManager");
  r.add<AnalyticsManager>("AnalyticsManager");
  r.add<FBManager>("FBManager");
}
