/*
 * Polls the HTTP client before pumping the outbox, so a post whose transfer ends in this poll is
 * settled and its slot refilled in the same frame.
 */
#include "engine/net/HttpSystem.h"

#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/PostOutbox.h"

namespace engine {

void HttpSystem::beginFrame(World& world) {
  if (HttpClient* http = world.service<HttpClient>()) http->poll();
  if (PostOutbox* outbox = world.service<PostOutbox>()) outbox->pump();
}

HttpSystem& HttpSystem::of(World& world) {
  if (HttpSystem* s = world.system<HttpSystem>()) return *s;
  return world.addSystem<HttpSystem>();
}

}  // namespace engine
