/*
 * Runs the real game scene with simulated ads and follows an ad from a button tap to its effect on
 * the level. Taps on the menus lead to requests, the ad stops game time while it is up, and
 * closing it lets the state change go through. Other tests cover a skip paid for with a video, the
 * banner and the loading cover, and the reports to the attribution service. The interval rules are
 * met by waiting out the shipped interval or by setting the override to 0 while the hub is
 * prepared.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "GameAdsFixture.h"
#include "engine/ui/Image.h"
#include "game/mechanics/Player.h"
#include "services/analytics/MmpManager.h"

namespace snipdrop::test {
namespace {

using AdsEndToEnd = GameAdsFixture;

// Looks through the direct children for the first with this name. Gives null for a missing screen,
// an unknown name or a child without a button, so callers assert on the result before tapping.
engine::Button* child(engine::Component* screen, const char* name) {
  if (!screen) return nullptr;
  for (engine::GameObject* c : screen->gameObject().children()) {
    if (c->name() == name) return c->getComponent<engine::Button>();
  }
  return nullptr;
}

TEST_F(AdsEndToEnd, PlayLoseRetryShowsAnInterstitialThatFreezesTheLevel) {
  start();
  ASSERT_NE(hub()->analyticsManager(), nullptr);
  // One second more than the interval, so a refusal of the first request below comes from the
  // arming rule and not from the wait.
  seconds(31.0);  // the shipped interval (30 s) runs from the start of the ads
  ASSERT_EQ(game()->state(), Game::States::Home);
  tap(*game()->menuHome->bPlay);
  EXPECT_EQ(game()->state(), Game::States::Playing) << "the first request of the process only arms";
  EXPECT_FALSE(ads().interstitialVisible());
  seconds(1.0);
  game()->Lose();
  seconds(1.0);
  ASSERT_EQ(game()->state(), Game::States::Lose);

  tap(*game()->menuLose->bRetry);
  ASSERT_TRUE(ads().interstitialVisible()) << "the second request shows the ad";
  EXPECT_EQ(game()->state(), Game::States::Lose) << "the state changes only when the ad closes";
  EXPECT_EQ(world().time().timeScale, 0.0f);
  // Taken while the ad is up. Both the physics clock and the position of the hips must read
  // exactly the same two seconds later.
  const double fixedTime = world().time().fixedTime;
  const glm::vec3 hips = PGBehaviour::player()->hips->transform().position();
  seconds(2.0);
  EXPECT_EQ(world().time().fixedTime, fixedTime) << "no physics step while the ad is up";
  EXPECT_EQ(PGBehaviour::player()->hips->transform().position(), hips);

  closeAd();
  EXPECT_FALSE(ads().interstitialVisible());
  EXPECT_EQ(world().time().timeScale, 1.0f);
  EXPECT_EQ(game()->state(), Game::States::Home);
  // Game time moves again after the close, and a few frames are enough to push the physics clock
  // past the frozen value.
  frames(3);
  EXPECT_GT(world().time().fixedTime, fixedTime) << "the level runs again";
  EXPECT_EQ(prefs.getInt("INTERSTITIALS_NB1", 0), 1);
  EXPECT_EQ(hub()->analyticsManager()->GetSession().events["interstitial_show"], 1);
}

TEST_F(AdsEndToEnd, SkipWithAVideoWatchedToTheEndWinsTheLevel) {
  // Two runs from a fresh start, one on each side of the 5 s reward: 2.0 s leaves the level in
  // Playing, 5.2 s wins it.
  for (double watched : {2.0, 5.2}) {
    start();
    tap(*game()->menuHome->bPlay);
    ASSERT_EQ(game()->state(), Game::States::Playing);
    engine::Button* skip = child(game()->menuGame.get(), "Skip");
    ASSERT_NE(skip, nullptr);
    tap(*skip);
    ASSERT_TRUE(ads().rewardedVisible());
    seconds(watched);
    tap(*sdk().visibleCloseButton());
    EXPECT_FALSE(ads().rewardedVisible());
    frames(2);
    EXPECT_EQ(game()->state(), watched >= 5.0 ? Game::States::Win : Game::States::Playing) << watched << " s watched";
  }
}

TEST_F(AdsEndToEnd, TheBannerIsUpFromTheStartAndTheLoaderStandsStillUnderAnAd) {
  start(certainAds(), [](PGManager& h) { h.adsManager()->delayInterstitialOverride = 0.0f; });
  EXPECT_FALSE(ads().IsBannerHidden());
  ASSERT_NE(sdk().bannerButton(), nullptr);
  ASSERT_TRUE(ads().iBanner);
  EXPECT_TRUE(ads().iBanner->gameObject().activeInHierarchy());

  ads().ShowInterstitial([] {});
  // The delay of 0.5 s opens a phase in which the ad is promised but not yet up, and the cover
  // with its loader is visible.
  EXPECT_TRUE(ads().ShowInterstitial([] {}, 0.5f));
  ASSERT_TRUE(ads().iInterstitial->gameObject().activeInHierarchy()) << "the cover waits with the player";
  const glm::quat before = ads().iLoader->transform().localRotation();
  seconds(0.25);
  const glm::quat turning = ads().iLoader->transform().localRotation();
  // Multiplying by the inverse of the earlier rotation leaves the turn made in between; its angle
  // is in radians.
  EXPECT_GT(std::abs(glm::angle(turning * glm::inverse(before))), 0.5f) << "the loader spins on game time";
  // 0.25 + 0.4 = 0.65 s, past the 0.5 s delay, so the ad is up by now.
  seconds(0.4);
  ASSERT_TRUE(ads().interstitialVisible());
  const glm::quat frozen = ads().iLoader->transform().localRotation();
  seconds(1.0);
  EXPECT_EQ(ads().iLoader->transform().localRotation(), frozen) << "still while the ad holds the time scale at 0";
  closeAd();
  EXPECT_FALSE(ads().iInterstitial->gameObject().activeInHierarchy());
}

TEST_F(AdsEndToEnd, EveryPaidImpressionAlsoReachesTheAttributionSdk) {
  engine::AdSdkSettings s = certainAds();
  // Equal bounds pin the random revenue to one value, which makes the amounts below predictable.
  s.interstitial.revenueMin = s.interstitial.revenueMax = 0.025;
  s.rewarded.revenueMin = s.rewarded.revenueMax = 0.04;
  start(s, [](PGManager& h) { h.adsManager()->delayInterstitialOverride = 0.0f; });
  ads().ShowInterstitial([] {});  // arms
  ads().ShowInterstitial([] {});
  frames(1);
  closeAd();
  ads().ShowRewarded([](bool) {});
  frames(1);
  closeAd();
  frames(2);

  const SessionData& session = hub()->analyticsManager()->GetSession();
  // Points into the session's own lists. This holds because no frame runs below that could add a
  // record and move the entries.
  std::vector<const AdData*> paid;
  for (const auto* list : {&session.ads_banner, &session.ads_interstitial, &session.ads_rewarded}) {
    for (const AdData& d : *list) paid.push_back(&d);
  }
  std::vector<nlohmann::json> reported;
  const AttributionEventLog& log = hub()->mmpManager()->eventLog();
  for (size_t i = 0; i < log.recordCount(); ++i) {
    // The log holds other events as well; only the revenue ones are parsed and counted against the
    // paid impressions.
    if (log.record(i).event == "tenjin.adRevenue") reported.push_back(nlohmann::json::parse(log.record(i).params));
  }
  ASSERT_EQ(session.ads_interstitial.size(), 1u);
  ASSERT_EQ(session.ads_rewarded.size(), 1u);
  ASSERT_EQ(reported.size(), paid.size()) << "one report per paid impression, banner included";
  double paidTotal = 0.0, reportedTotal = 0.0;
  for (const AdData* d : paid) paidTotal += d->revenue;
  for (const nlohmann::json& r : reported) {
    reportedTotal += r["impression"]["revenue"].get<double>();
    EXPECT_TRUE(r["sent"].get<bool>()) << "the player has not opted out";
    EXPECT_EQ(r["impression"]["country_code"], "FR");
  }
  // Counts could match while amounts differ, so the sums over the three formats are compared too.
  EXPECT_NEAR(reportedTotal, paidTotal, 1e-6);
  const auto rewarded = std::find_if(reported.begin(), reported.end(),
                                     [](const nlohmann::json& r) { return r["impression"]["format"] == "rewarded"; });
  ASSERT_NE(rewarded, reported.end());
  EXPECT_EQ((*rewarded)["impression"]["ad_unit_id"], "snipdrop-rewarded");
  EXPECT_NEAR((*rewarded)["impression"]["revenue"].get<double>(), 0.04, 1e-9);
}

}  // namespace
}  // namespace snipdrop::test
