#pragma once

#include <functional>
#include <optional>

struct sockaddr;

namespace engine {

/// How the device can reach the internet. Desktop builds never report MobileData.
enum class NetworkReachability { None, MobileData, LocalNetwork };

/// Network reachability that is cheap enough to ask every frame: the answer is cached and the
/// system is probed again only once a second has passed on the caller's real-time clock.
class Reachability {
 public:
  using Probe = std::function<NetworkReachability()>;
  /// Minimum real time between two probes of the system, in seconds.
  static constexpr double kRefreshSeconds = 1.0;

  /// `probe` asks the system (default: probeSystem); tests pass their own.
  explicit Reachability(Probe probe = &Reachability::probeSystem);

  /// The reachability at real time `nowSeconds` (any monotonic clock; a clock that jumps
  /// backwards also triggers a probe). The first call always probes.
  NetworkReachability get(double nowSeconds);
  /// While set, get() returns this without probing (tests, "airplane mode" checks).
  void setOverride(std::optional<NetworkReachability> value) { override_ = value; }
  /// Number of system probes so far (to check the cache).
  int probeCount() const { return probes_; }

  /// One look at the interfaces (getifaddrs): LocalNetwork when an interface counts, else None.
  static NetworkReachability probeSystem();
  /// Whether an interface with these flags (IFF_*) and this address gives network access: up
  /// and running, not loopback, with an IPv4 address or a non-link-local IPv6 address.
  static bool interfaceCounts(unsigned flags, const sockaddr* address);

 private:
  Probe probe_;
  std::optional<NetworkReachability> override_;
  NetworkReachability cached_ = NetworkReachability::None;
  double probedAt_ = 0;
  bool probed_ = false;
  int probes_ = 0;
};

}  // namespace engine
