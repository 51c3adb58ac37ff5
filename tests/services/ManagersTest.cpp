/*
 * Checks two promises that callers of the services rely on. An ads manager without an ad network
 * answers false and runs the continuation inside the call, so a game flow waiting on it cannot get
 * stuck. A manager's teardown hook runs when its object is destroyed in play but not when the
 * world shuts down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "services/ads/AdsManager.h"
#include "services/hub/BaseManager.h"

namespace snipdrop::test {
namespace {

/// A service manager that counts its teardown hook.
class CountingManager : public BaseManager {
 public:
  // May stay null. The counter lives in the test, outside the world's block, so it is still valid
  // during teardown.
  int* disposed = nullptr;

 protected:
  void OnDisposeNotQuitting() override {
    if (disposed) ++*disposed;
  }
};

TEST(AdsManagerContract, EveryContinuationRunsExactlyOnceInsideTheCall) {
  engine::World world;
  AdsManager& ads = world.createObject("Ads").addComponent<AdsManager>();
  int runs = 0;
  EXPECT_FALSE(ads.ShowInterstitial([&] { ++runs; }, -1, false)) << "no interstitial is shown";
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(ads.ShowInterstitial([&] { ++runs; }, 0.0f, true));
  EXPECT_EQ(runs, 2);

  std::vector<bool> rewards;
  EXPECT_FALSE(ads.ShowRewarded([&](bool r) { rewards.push_back(r); }));
  EXPECT_EQ(rewards, std::vector<bool>{false}) << "no video ready: called at once, without reward";
  EXPECT_FALSE(ads.IsInterstitialOrRewardedVisible());

  // One more frame would reveal a continuation that had also been queued for later.
  world.runFrame(0.02);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(rewards.size(), 1u);
}

TEST(BaseManagerTeardown, TheHookRunsOnADestroyButNotAtQuit) {
  int disposed = 0;
  {
    engine::World world;
    auto& m = world.createObject("Manager").addComponent<CountingManager>();
    m.disposed = &disposed;
    world.destroy(m.gameObject());
    // The hook is expected once this frame has followed the destroy call.
    world.runFrame(0.02);
    EXPECT_EQ(disposed, 1);

    auto& q = world.createObject("Quitting").addComponent<CountingManager>();
    q.disposed = &disposed;
    // Shutdown stands for quitting. The world also goes out of scope before the last check, so its
    // destructor is covered too.
    world.shutdown();
  }
  EXPECT_EQ(disposed, 1);
}

}  // namespace
}  // namespace snipdrop::test
