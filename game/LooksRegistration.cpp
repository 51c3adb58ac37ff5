#include "game/LooksRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/levels/LevelFraming.h"

using engine::FieldReader;

void registerLookComponents(engine::ComponentRegistry& r) {
  r.add<LevelFraming>("LevelFraming", [](LevelFraming& c, FieldReader& f) {
    f("margin", c.margin);
    f("topInset", c.topInset);
    f("bottomInset", c.bottomInset);
  });
}
