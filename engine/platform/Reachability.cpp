/*
 * Reports whether an interface offers a network, answering from the override, then the cache, then
 * a fresh probe. The default probe passes the system's interface list through interfaceCounts().
 * No traffic is sent, so LocalNetwork does not prove that a remote host answers.
 */
#include "engine/platform/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cassert>

#include "engine/core/Log.h"

namespace engine {

Reachability::Reachability(Probe probe) : probe_(std::move(probe)) { assert(probe_ && "Reachability needs a probe"); }

NetworkReachability Reachability::get(double nowSeconds) {
  if (override_) return *override_;
  // After a probe at 10.0, a call at 10.9 uses the cache and one at 11.0 probes. Without the
  // backwards test, a clock reset would hold the old answer until time caught up.
  const bool due = !probed_ || nowSeconds - probedAt_ >= kRefreshSeconds || nowSeconds < probedAt_;
  if (due) {
    cached_ = probe_();
    probedAt_ = nowSeconds;
    probed_ = true;
    ++probes_;
  }
  return cached_;
}

bool Reachability::interfaceCounts(unsigned flags, const sockaddr* address) {
  // getifaddrs lists interfaces without an address with a null pointer.
  if (address == nullptr) return false;
  if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) return false;
  if (address->sa_family == AF_INET) return true;
  if (address->sa_family == AF_INET6) {
    // fe80::/10 exists on every up link, cabled to anything or not, so it proves no network.
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    // A /10 prefix is the first byte plus the top two bits of the second, so fe80 to febf match
    // and fec0 does not.
    const bool linkLocal = in6->sin6_addr.s6_addr[0] == 0xfe && (in6->sin6_addr.s6_addr[1] & 0xc0) == 0x80;
    const bool loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    return !linkLocal && !loopback;
  }
  return false;
}

NetworkReachability Reachability::probeSystem() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    // Rate-limited by the cache to once a second at most; enough to notice without flooding.
    Log::warning("Reachability: getifaddrs failed; reporting no network");
    return NetworkReachability::None;
  }
  bool found = false;
  // Entries are per address, so an interface whose link-local entry is refused can still count
  // through another entry.
  for (const ifaddrs* i = list; i != nullptr && !found; i = i->ifa_next) {
    found = interfaceCounts(i->ifa_flags, i->ifa_addr);
  }
  freeifaddrs(list);
  return found ? NetworkReachability::LocalNetwork : NetworkReachability::None;
}

}  // namespace engine
