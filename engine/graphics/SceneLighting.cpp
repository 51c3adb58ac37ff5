/*
 * Copies the component's light, ambient, rim and drop shadow fields into the world's graphics
 * environment when it is enabled. A field changed later does not reach the environment until
 * apply() runs again.
 */
#include "engine/graphics/SceneLighting.h"

#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"

namespace engine {

void SceneLighting::onEnable() { apply(); }

void SceneLighting::apply() {
  Environment& env = GraphicsSystem::require(world()).environment();
  env.lightDirection = lightDirection;
  env.lightIntensity = lightIntensity;
  env.skyAmbient = skyAmbient;
  env.groundAmbient = groundAmbient;
  env.rimStrength = rimStrength;
  env.dropShadowOffset = dropShadowOffset;
  env.dropShadowStrength = dropShadowStrength;
  env.dropShadowColor = dropShadowColor;
  env.dropShadowSoftness = dropShadowSoftness;
}

}  // namespace engine
