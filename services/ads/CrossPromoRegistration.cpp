/*
 * Tells the component registry how to make three components and which asset fields go into which
 * members. `UtilsAds` is added without a reader function, so no field of it is named here, while
 * `Ads` receives its links to the other two.
 */
#include "services/ads/CrossPromoRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/sdk/video/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "services/ads/Ads.h"
#include "services/ads/UtilsAds.h"

void registerCrossPromoComponents(engine::ComponentRegistry& r) {
  using engine::FieldReader;
  r.add<engine::VideoPlayer>("VideoPlayer", [](engine::VideoPlayer& c, FieldReader& f) { f("frameRate", c.frameRate); });
  r.add<UtilsAds>("UtilsAds");
  r.add<Ads>("Ads", [](Ads& c, FieldReader& f) {
    f("utilsAds", c.utilsAds);
    f("videoPlayer", c.videoPlayer);
    f("view", c.view);
    f("nameGame", c.nameGame);
    f("button", c.button);
  });
}
