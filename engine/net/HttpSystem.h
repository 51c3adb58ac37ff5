#pragma once

#include "engine/core/System.h"

namespace engine {

class World;

/// Steps the world's HTTP client and outbox (services provided to the world) once a frame, at the
/// start of the frame, so that behaviours see this frame's finished transfers in their update.
class HttpSystem final : public System {
 public:
  int order() const override { return -100; }
  void beginFrame(World& world) override;

  /// The world's HTTP system, installed on first use.
  static HttpSystem& of(World& world);
};

}  // namespace engine
