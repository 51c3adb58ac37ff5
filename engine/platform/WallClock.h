#pragma once

#include <cstdint>

namespace engine {

class World;

/// The calendar time of the device, in milliseconds since 1970-01-01 00:00 UTC. Unlike the
/// world's game and real clocks, which start at zero with the process, this one says which day
/// it is; the services date their records with it. Tests provide a ManualWallClock to the world.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t nowUnixMs() const = 0;

  /// The clock provided to `world`, or the system clock when none is.
  static const WallClock& of(const World& world);
  /// The device's own clock.
  static const WallClock& system();
};

/// A wall clock that stands still until it is set or advanced.
class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(int64_t unixMs = 0) : now_(unixMs) {}
  int64_t nowUnixMs() const override { return now_; }
  void set(int64_t unixMs) { now_ = unixMs; }
  void advanceMs(int64_t ms) { now_ += ms; }

 private:
  int64_t now_;
};

}  // namespace engine
