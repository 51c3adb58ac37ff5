/*
 * Checks how network reachability is cached, overridden and judged from interface data. Most tests
 * inject a fake probe and pass the clock in as a number, so time moves without waiting and
 * probeCount() shows when the probe really ran. The interface test works on hand-built flags and
 * addresses, and the last one runs the real probe.
 */
#include "engine/platform/Reachability.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

namespace engine {
namespace {

// The probe captures this, so the fake must outlive the Reachability that holds it and must not
// move. Changing state alters the next probe's answer.
struct FakeNetwork {
  NetworkReachability state = NetworkReachability::LocalNetwork;
  Reachability::Probe probe() {
    return [this] { return state; };
  }
};

TEST(ReachabilityTest, ProbesAtMostOncePerSecond) {
  FakeNetwork net;
  Reachability r(net.probe());
  EXPECT_EQ(r.get(10.0), NetworkReachability::LocalNetwork);
  EXPECT_EQ(r.probeCount(), 1);
  net.state = NetworkReachability::None;
  // Within the second the cached answer stands, however often it is asked.
  for (double t = 10.0; t < 10.99; t += 1.0 / 60) EXPECT_EQ(r.get(t), NetworkReachability::LocalNetwork);
  EXPECT_EQ(r.probeCount(), 1);
  // Exactly one second after the probe at 10.0 the cached answer expires.
  EXPECT_EQ(r.get(11.0), NetworkReachability::None);
  EXPECT_EQ(r.probeCount(), 2);
}

TEST(ReachabilityTest, ClockGoingBackwardsProbesAgain) {
  FakeNetwork net;
  Reachability r(net.probe());
  r.get(100.0);
  net.state = NetworkReachability::None;
  // Time since the last probe is -95 s. Treating that as under a second would keep the old answer
  // until the clock reached 101.
  EXPECT_EQ(r.get(5.0), NetworkReachability::None);
  EXPECT_EQ(r.probeCount(), 2);
}

TEST(ReachabilityTest, OverrideWinsWithoutProbing) {
  FakeNetwork net;
  Reachability r(net.probe());
  r.setOverride(NetworkReachability::None);
  EXPECT_EQ(r.get(0.0), NetworkReachability::None);
  r.setOverride(NetworkReachability::MobileData);
  EXPECT_EQ(r.get(5.0), NetworkReachability::MobileData);
  EXPECT_EQ(r.probeCount(), 0);
  r.setOverride(std::nullopt);
  EXPECT_EQ(r.get(6.0), NetworkReachability::LocalNetwork);
  EXPECT_EQ(r.probeCount(), 1);
}

// Tries the text as IPv4 and then as IPv6; inet_pton returns 1 when it parses.
sockaddr_storage address(const char* text) {
  sockaddr_storage s{};
  if (inet_pton(AF_INET, text, &reinterpret_cast<sockaddr_in*>(&s)->sin_addr) == 1) {
    s.ss_family = AF_INET;
  } else {
    EXPECT_EQ(inet_pton(AF_INET6, text, &reinterpret_cast<sockaddr_in6*>(&s)->sin6_addr), 1) << text;
    s.ss_family = AF_INET6;
  }
  return s;
}

TEST(ReachabilityTest, WhichInterfacesCount) {
  constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
  struct Case {
    unsigned flags;
    const char* address;
    bool counts;
  };
  const Case cases[] = {
      {kUp, "192.168.1.20", true},
      {kUp, "2001:db8::1", true},
      {kUp, "fe80::1", false},             // link-local only
      {kUp | IFF_LOOPBACK, "127.0.0.1", false},
      {kUp, "::1", false},
      {IFF_UP, "192.168.1.20", false},     // no carrier
      {IFF_RUNNING, "192.168.1.20", false},  // administratively down
  };
  for (const Case& c : cases) {
    const sockaddr_storage s = address(c.address);
    EXPECT_EQ(Reachability::interfaceCounts(c.flags, reinterpret_cast<const sockaddr*>(&s)), c.counts)
        << c.address << " flags " << c.flags;
  }
  // An interface can be listed without an address or with a link-layer one; neither counts, even
  // when it is up.
  EXPECT_FALSE(Reachability::interfaceCounts(kUp, nullptr));
  sockaddr packet{};
  packet.sa_family = AF_PACKET;
  EXPECT_FALSE(Reachability::interfaceCounts(kUp, &packet));
}

TEST(ReachabilityTest, SystemProbeNeverReportsMobileData) {
  Reachability r;
  // The result depends on the machine, so the test names the one answer that must not appear.
  EXPECT_NE(r.get(0.0), NetworkReachability::MobileData);
}

}  // namespace
}  // namespace engine
