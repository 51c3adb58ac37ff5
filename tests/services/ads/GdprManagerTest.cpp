/*
 * Drives the consent screen by taps in the running game, then reads where the answer went: the
 * prefs, the ad SDK and the measurement and social SDKs. Tests that play a later launch fill the
 * prefs before start(), because the launch decides from them whether to ask. Links are caught by a
 * recorder that stands in for the browser launcher.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameAdsFixture.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "services/analytics/AdjustManager.h"
#include "services/analytics/FBManager.h"
#include "services/analytics/MmpManager.h"
#include "services/analytics/TenjinManager.h"
#include "services/media/SettingManager.h"

namespace snipdrop::test {
namespace {

// Differs from certainAds() in the dialog state alone, so latencies, fill rate and the three ad
// units stay the same.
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
    // The lambda captures `this`, so the recorder must stay where it was built and outlive each
    // link opened through it. The link is taken to be the launcher's last argument.
    previous = engine::setUrlLauncher([this](const std::string&, const std::vector<std::string>& args) {
      urls.push_back(args.empty() ? "" : args.back());
      return true;
    });
  }
  // Puts the former launcher back, so a later test does not call into a dead recorder.
  ~LaunchRecorder() { engine::setUrlLauncher(previous); }
};

struct GdprTest : GameAdsFixture {
  // A page can be active by itself while the screen around it is closed, hence both conditions.
  bool onPage(const engine::Ref<engine::GameObject>& step) { return gdpr().IsShown() && step->activeInHierarchy(); }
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
  // The fallback is the opposite of the expected value, here and in the tests below, so a key that
  // was never written fails the check.
  EXPECT_EQ(1, prefs.getInt("GDPR_ADS1", 0));
  EXPECT_EQ(1, prefs.getInt("GDPR_ANALYTICS1", 0));
  EXPECT_TRUE(sdk().isUserConsentSet());
  EXPECT_TRUE(sdk().hasUserConsent());
  // 18 frames: enough for the SDK's 0.1 s start latency, about 6 frames, and for the ad units to
  // be created after it.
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
  tap(*gdpr().togAnalytics);
  tap(*gdpr().togAds);
  EXPECT_FALSE(gdpr().togAds->isOn());
  tap(*gdpr().bS3Accept);
  EXPECT_FALSE(gdpr().IsShown());
  EXPECT_EQ(0, prefs.getInt("GDPR_ANALYTICS1", 1));
  EXPECT_EQ(0, prefs.getInt("GDPR_ADS1", 1));
  EXPECT_FALSE(sdk().hasUserConsent()) << "the answer reaches the ad network";
  // ... and the measurement and social SDKs, which had started with the default answers.
  MmpManager& mmp = *hub()->mmpManager();
  // These three are assertions because the checks below dereference the pointers.
  ASSERT_NE(mmp.tenjinManager->sdk(), nullptr);
  ASSERT_NE(mmp.adjustManager->sdk(), nullptr);
  ASSERT_NE(hub()->fbManager()->sdk(), nullptr);
  EXPECT_TRUE(mmp.tenjinManager->sdk()->optedOut());
  EXPECT_FALSE(mmp.adjustManager->sdk()->consent());
  EXPECT_FALSE(hub()->fbManager()->sdk()->advertiserIdCollection());

  // From the settings: the screen opens again with the stored answers; accept stores both true.
  int done = 0;
  ads().DisplayGDPR();
  EXPECT_TRUE(onPage(gdpr().step1));
  EXPECT_FALSE(gdpr().togAnalytics->isOn());
  EXPECT_FALSE(gdpr().togAds->isOn());
  tap(*gdpr().bS1No);
  // Showing an open screen again must not lead to two calls of the callback: `done` is 1 right
  // after the accept and still 1 ten frames later.
  gdpr().Show([&] { ++done; });  // opened twice before the player leaves
  tap(*gdpr().bS1No);
  tap(*gdpr().bS2Accept);
  EXPECT_EQ(done, 1);
  // Both switches were off when page 2 was accepted, so the 1 shows that this button grants
  // consent whatever the switches say.
  EXPECT_EQ(1, prefs.getInt("GDPR_ADS1", 0));
  EXPECT_TRUE(sdk().hasUserConsent());
  EXPECT_FALSE(mmp.tenjinManager->sdk()->optedOut());
  EXPECT_TRUE(mmp.adjustManager->sdk()->consent());
  EXPECT_TRUE(hub()->fbManager()->sdk()->advertiserIdCollection());
  frames(10);
  EXPECT_EQ(done, 1);
}

TEST_F(GdprTest, ALaterLaunchDoesNotAskAgain) {
  // A stored refusal counts as an answer just as a consent does: the screen stays closed, and the
  // three ad units are still created, with consent passed as false.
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
  // Read while page 1 is still up; the partner buttons belong to page 2, which is reached further
  // down.
  for (const auto& b : gdpr().PartnerButtons()) {
    labels.push_back(b->gameObject().getComponentInChildren<engine::Text>(true)->text());
  }
  ASSERT_EQ(labels.size(), 15u);
  EXPECT_EQ(labels.front(), "AdColony");
  EXPECT_EQ(labels.back(), "Vungle");
  for (const char* hidden : {"Amazon", "Smaato", "TapJoy"}) {
    EXPECT_EQ(std::find(labels.begin(), labels.end(), hidden), labels.end()) << hidden;
  }
  // Three more entries than the 15 buttons, matching the three names checked above as having no
  // button.
  EXPECT_EQ(gdpr().Privacies().size(), 18u);
  for (const auto& t : gdpr().texts) {
    EXPECT_EQ(t->text().find("[GAME]"), std::string::npos) << t->text();
  }
  EXPECT_NE(gdpr().texts[0]->text().find("Snip Drop and its partners"), std::string::npos);

  LaunchRecorder browser;
  tap(*gdpr().bS1No);
  tap(*gdpr().PartnerButtons()[0]);
  ASSERT_EQ(browser.urls.size(), 1u);
  // rfind with position 0 can match at the very start only, so this tests the prefix.
  EXPECT_EQ(browser.urls[0].rfind("https://", 0), 0u) << browser.urls[0];
  EXPECT_TRUE(onPage(gdpr().step2)) << "a partner's link leaves the screen as it is";
}

TEST_F(GdprTest, WhereNoDialogAppliesThePrivacyPageOpensAndOnlyAsAWebPage) {
  // Installed before start(), so a link opened during the launch would be recorded too and break
  // the exact comparison below.
  LaunchRecorder browser;
  start(certainAds(), [](PGManager& h) { h.pgConfig.DataPrivacyUrl = "https://www.ludora-games.example/privacy"; });
  EXPECT_FALSE(gdpr().IsShown());
  ads().DisplayGDPR();
  EXPECT_FALSE(gdpr().IsShown());
  EXPECT_EQ(browser.urls, std::vector<std::string>{"https://www.ludora-games.example/privacy"});
  // The address is read at each call, so changing it here takes effect at once. The count staying
  // at 1 shows that the file link never reached the launcher.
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
  // No frame runs after DisplayGDPR(), so the banner must go within the call itself. The
  // controller's flag and the SDK's button are both checked, since either could change without the
  // other.
  EXPECT_TRUE(ads().IsBannerHidden());
  EXPECT_EQ(sdk().bannerButton(), nullptr);
  tap(*gdpr().bS1Accept);
  EXPECT_FALSE(ads().IsBannerHidden());
  EXPECT_NE(sdk().bannerButton(), nullptr);
}

TEST_F(GdprTest, TheSettingsPanelOpensTheConsentScreenAndTheAdDebuggerByTaps) {
  // The ads key alone marks the question as answered; the analytics key is left unset here.
  prefs.setInt("GDPR_ADS1", 1);  // answered on an earlier launch
  start(consentApplies());
  ASSERT_FALSE(gdpr().IsShown());
  SettingManager& panel = *hub()->settingManager();
  tap(*game()->menuHome->bSetting);
  ASSERT_TRUE(panel.gameObject().activeInHierarchy());

  tap(*panel.bDataPrivacy);
  ASSERT_TRUE(onPage(gdpr().step1)) << "the privacy button opens the consent screen";
  tap(*gdpr().bS1No);
  EXPECT_TRUE(onPage(gdpr().step2)) << "the screen, not the panel under it, takes the taps";
  tap(*gdpr().bS2Accept);
  EXPECT_FALSE(gdpr().IsShown());
  EXPECT_TRUE(panel.gameObject().activeInHierarchy()) << "back on the panel";

  tap(*panel.bVersion);
  EXPECT_FALSE(sdk().isDebuggerOpen()) << "one tap is not enough";
  // The second release comes two frames, about 33 ms, after the first, well within a quick double
  // tap.
  tap(*panel.bVersion);
  ASSERT_TRUE(sdk().isDebuggerOpen()) << "a quick double tap on the version line opens the ad debugger";
  EXPECT_EQ(sdk().debuggerRows().size(), 3u) << "the three ad units are listed";
  ASSERT_NE(sdk().visibleCloseButton(), nullptr);
  tap(*sdk().visibleCloseButton());
  EXPECT_FALSE(sdk().isDebuggerOpen());
  tap(*panel.bClose);
  EXPECT_FALSE(panel.gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace snipdrop::test
