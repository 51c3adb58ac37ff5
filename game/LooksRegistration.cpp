/*
 * Registers the game's framing, body effect and screen fade components so that prefabs can name
 * them. The readers are small lambdas that write straight into public members, so no friend struct
 * is needed.
 */
#include "game/LooksRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/graphics/DecalRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/levels/LevelFraming.h"
#include "game/mechanics/BodyEffects.h"
#include "game/ui/ScreenFade.h"

using engine::FieldReader;

void registerLookComponents(engine::ComponentRegistry& r) {
  // Keys are matched as text: if a member is renamed, keep its string, or existing prefabs no
  // longer set it.
  r.add<LevelFraming>("LevelFraming", [](LevelFraming& c, FieldReader& f) {
    f("margin", c.margin);
    f("topInset", c.topInset);
    f("bottomInset", c.bottomInset);
  });
  r.add<BodyEffects>("BodyEffects", [](BodyEffects& c, FieldReader& f) {
    f("snapVFX", c.snapVFX);
    f("snapFlash", c.snapFlash);
    f("dustVFX", c.dustVFX);
    f("contactShadow", c.contactShadow);
    f("shadowFrom", c.shadowFrom);
    f("dustSpeed", c.dustSpeed);
    f("dustInterval", c.dustInterval);
    f("cutKick", c.cutKick);
    f("cutKickTime", c.cutKickTime);
    f("shadowReach", c.shadowReach);
    f("shadowSize", c.shadowSize);
    f("shadowDarkness", c.shadowDarkness);
  });
  // Registered without a reader, so it has no template fields of its own.
  r.add<BodyImpact>("BodyImpact");
  r.add<ScreenFade>("ScreenFade", [](ScreenFade& c, FieldReader& f) {
    f("fadeImage", c.fadeImage);
    f("fadeTime", c.fadeTime);
  });
}
