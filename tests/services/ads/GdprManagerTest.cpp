#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameAdsFixture.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace snipdrop::test {
namespace {

engine::AdSdkSettings consentApplies() {
  engine::AdSdkSettings s = certainAds();
  s.consentDialogState = engine::ConsentDialogState::Applies;
  return s;
}

/// Records the links handed to the browser instead of starting it.
struct LaunchRecorder {
  std::vector<std::string> urls;
  engine::ProgramLauncher previous;
  LaunchRecorder() {
    previous = engine::setUrlLauncher([this](const std::string&, const std::vector<std::string>& args) {
      urls.push_back(args.empty() ? "" : args.back());
      return true;
    });
  }
  ~LaunchRecorder() { engine::setUrlLauncher(previous); }
};

struct GdprTest : GameAdsFixture {
  bool onPage(const engine::Ref<engine::GameObject>& step) { return gdpr().IsShown() && step->activeInHierarchy(); }
  void tapToggle(engine::Toggle& t) {
    const glm::vec2 at = t.gameObject().getComponent<engine::RectTransform>()->screenRect().center();
    runtime->input().push({engine::PointerEventType::Down, 0, at});
    frames(1);
    runtime->input().push({engine::PointerEventType::Up, 0, at});
    frames(1);
  }
};

TEST_F(GdprTest, AtFirstLaunchWhereItAppliesTheScreenComesBeforeAnyAd) {
  start(consentApplies());
  ASSERT_TRUE(gdpr().IsShown());
  EXPECT_TRUE(onPage(gdpr().step1));
  EXPECT_FALSE(gdpr().step2->activeSelf());
  EXPECT_TRUE(gdpr().togAnalytics->isOn());
  EXPECT_TRUE(gdpr().togAds->isOn());
  EXPECT_TRUE(sdk().units().empty()) << "no ad is requested before the player answers";
  EXPECT_TRUE(ads().HasDataPrivacy());

  tap(*gdpr().bS1Accept);
  EXPECT_FALSE(gdpr().IsShown());
  EXPECT_EQ(1, prefs.getInt("GDPR_ADS1", 0));
  EXPECT_EQ(1, prefs.getInt("GDPR_ANALYTICS1", 0));
  EXPECT_TRUE(sdk().isUserConsentSet());
  EXPECT_TRUE(sdk().hasUserConsent());
  seconds(0.3);
  EXPECT_EQ(sdk().units().size(), 3u) << "the ads start with the answer";
}

TEST_F(GdprTest, TheSwitchesOfPageThreeAreStoredAndPassedToTheAdNetwork) {
  start(consentApplies());
  tap(*gdpr().bS1No);
  EXPECT_TRUE(onPage(gdpr().step2));
  tap(*gdpr().bS2Next);
  EXPECT_TRUE(onPage(gdpr().step3));
  tap(*gdpr().bS3Back);
  EXPECT_TRUE(onPage(gdpr().step2)) << "back goes to page 2, not page 1";
  tap(*gdpr().bS2Next);
  tapToggle(*gdpr().togAnalytics);
  tapToggle(*gdpr().togAds);
  EXPECT_FALSE(gdpr().togAds->isOn());
  tap(*gdpr().bS3Accept);
  EXPECT_FALSE(gdpr().IsShown());
  EXPECT_EQ(0, prefs.getInt("GDPR_ANALYTICS1", 1));
  EXPECT_EQ(0, prefs.getInt("GDPR_ADS1", 1));
  EXPECT_FALSE(sdk().hasUserConsent()) << "the answer reaches the ad network";

  // From the settings: the screen opens again with the stored answers; accept stores both true.
  int done = 0;
  ads().DisplayGDPR();
  EXPECT_TRUE(onPage(gdpr().step1));
  EXPECT_FALSE(gdpr().togAnalytics->isOn());
  EXPECT_FALSE(gdpr().togAds->isOn());
  tap(*gdpr().bS1No);
  gdpr().Show([&] { ++done; });  // opened twice before the player leaves
  tap(*gdpr().bS1No);
  tap(*gdpr().bS2Accept);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(1, prefs.getInt("GDPR_ADS1", 0));
  EXPECT_TRUE(sdk().hasUserConsent());
  frames(10);
  EXPECT_EQ(done, 1);
}

TEST_F(GdprTest, ALaterLaunchDoesNotAskAgain) {
  prefs.setInt("GDPR_ADS1", 0);
  prefs.setInt("GDPR_ANALYTICS1", 1);
  start(consentApplies());
  EXPECT_FALSE(gdpr().IsShown());
  EXPECT_FALSE(sdk().hasUserConsent()) << "the stored answer is passed at start";
  seconds(0.3);
  EXPECT_EQ(sdk().units().size(), 3u);
}

TEST_F(GdprTest, ThePartnersAndTheProductName) {
  start(consentApplies());
  std::vector<std::string> labels;
  for (const auto& b : gdpr().PartnerButtons()) {
    labels.push_back(b->gameObject().getComponentInChildren<engine::Text>(true)->text());
  }
  ASSERT_EQ(labels.size(), 15u);
  EXPECT_EQ(labels.front(), "AdColony");
  EXPECT_EQ(labels.back(), "Vungle");
  for (const char* hidden : {"Amazon", "Smaato", "TapJoy"}) {
    EXPECT_EQ(std::find(labels.begin(), labels.end(), hidden), labels.end()) << hidden;
  }
  EXPECT_EQ(gdpr().Privacies().size(), 18u);
  for (const auto& t : gdpr().texts) {
    EXPECT_EQ(t->text().find("[GAME]"), std::string::npos) << t->text();
  }
  EXPECT_NE(gdpr().texts[0]->text().find("Snip Drop and its partners"), std::string::npos);

  LaunchRecorder browser;
  tap(*gdpr().bS1No);
  tap(*gdpr().PartnerButtons()[0]);
  ASSERT_EQ(browser.urls.size(), 1u);
  EXPECT_EQ(browser.urls[0].rfind("https://", 0), 0u) << browser.urls[0];
  EXPECT_TRUE(onPage(gdpr().step2)) << "a partner's link leaves the screen as it is";
}

TEST_F(GdprTest, WhereNoDialogAppliesThePrivacyPageOpensAndOnlyAsAWebPage) {
  LaunchRecorder browser;
  start(certainAds(), [](PGManager& h) { h.pgConfig.DataPrivacyUrl = "https://www.ludora-games.example/privacy"; });
  EXPECT_FALSE(gdpr().IsShown());
  ads().DisplayGDPR();
  EXPECT_FALSE(gdpr().IsShown());
  EXPECT_EQ(browser.urls, std::vector<std::string>{"https://www.ludora-games.example/privacy"});
  hub()->pgConfig.DataPrivacyUrl = "file:///etc/passwd";
  ads().DisplayGDPR();
  EXPECT_EQ(browser.urls.size(), 1u) << "anything but a web page is refused";
}

TEST_F(GdprTest, TheBannerMakesWayForTheScreenAndComesBack) {
  prefs.setInt("GDPR_ADS1", 1);
  start(consentApplies());
  ASSERT_FALSE(ads().IsBannerHidden());
  ads().DisplayGDPR();
  EXPECT_TRUE(gdpr().IsShown());
  EXPECT_TRUE(ads().IsBannerHidden());
  EXPECT_EQ(sdk().bannerButton(), nullptr);
  tap(*gdpr().bS1Accept);
  EXPECT_FALSE(ads().IsBannerHidden());
  EXPECT_NE(sdk().bannerButton(), nullptr);
}

}  // namespace
}  // namespace snipdrop::test
