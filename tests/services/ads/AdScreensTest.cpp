/*
 * Walks through the consent, banner, interstitial, rewarded and debugger screens in an offscreen
 * window and saves a picture of each stage. The fixture opens the runtime with its own
 * configuration, and the single test then drives the screens with taps and waits. Each wait is
 * chosen so the picture falls in the intended phase, a countdown or an earned reward. Without a
 * usable graphics context the test is skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GameAdsFixture.h"
#include "engine/graphics/GraphicsSystem.h"

namespace snipdrop::test {
namespace {

// The ad and consent screens rendered in a window of phone proportions, as a player sees them.
// The pictures go to $SNIPDROP_SHOTS (default: a folder in the temporary directory).
struct AdScreens : GameAdsFixture {
  std::filesystem::path folder;

  // Returns false when nothing can be rendered or the scene does not load. The ad settings go in
  // before the scene, so its ads and consent start with them.
  bool open(engine::AdSdkSettings s) {
    const char* env = std::getenv("SNIPDROP_SHOTS");
    // An unset variable and an empty one both lead to the temporary folder.
    folder = env && *env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / "snipdrop-ad-screens";
    std::filesystem::create_directories(folder);
    app::RuntimeConfig config;
    config.assetsDir = assetsDir();
    config.prefs = &prefs;
    config.offscreenRendering = true;
    config.windowSize = std::make_pair(540, 1163);
    runtime = std::make_unique<app::Runtime>(config);
    if (!runtime->graphics().rendering()) return false;
    sdk().setSettings(std::move(s));
    if (!runtime->loadScene("Scenes/Main")) return false;
    seconds(0.6);
    return true;
  }
  // The request only asks for a picture; the frame run after it writes the file, so name and file
  // are checked afterwards.
  void shot(const std::string& name) {
    const std::string path = (folder / (name + ".png")).string();
    ASSERT_TRUE(runtime->graphics().requestScreenshot(path));
    frames(1);
    EXPECT_EQ(runtime->graphics().lastScreenshot(), path);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
  }
};

TEST_F(AdScreens, BannerInterstitialRewardedConsentAndDebugger) {
  engine::AdSdkSettings s = certainAds();
  s.consentDialogState = engine::ConsentDialogState::Applies;
  if (!open(s)) GTEST_SKIP() << "no OpenGL 3.3 context (run with SDL_VIDEODRIVER=offscreen)";
  shot("consent-1");
  tap(*gdpr().bS1No);
  seconds(0.1);
  shot("consent-2");
  tap(*gdpr().bS2Next);
  shot("consent-3");
  tap(*gdpr().bS3Accept);
  seconds(0.5);
  shot("home-banner");

  // The first request of a process shows nothing and only arms the interval. The forced one after
  // it skips that interval and brings up the ad.
  ads().ShowInterstitial([] {});
  ASSERT_TRUE(ads().ShowInterstitial([] {}, -1.0f, true));
  seconds(1.0);
  shot("interstitial-countdown");
  // With the second before it this makes 3.1 s, by when the close button has to be there.
  seconds(2.1);
  ASSERT_NE(sdk().visibleCloseButton(), nullptr);
  shot("interstitial-close");
  tap(*sdk().visibleCloseButton());  // a mouse click on the close button
  EXPECT_FALSE(ads().interstitialVisible());

  ads().ShowRewarded([](bool) {});
  seconds(2.0);
  shot("rewarded-countdown");
  // Brings the viewing time to 5.2 s, past the 5 s that earn the reward.
  seconds(3.2);
  shot("rewarded-earned");
  tap(*sdk().visibleCloseButton());

  ads().ShowMediationDebugger();
  seconds(0.1);
  shot("debugger");
  tap(*sdk().visibleCloseButton());
  EXPECT_FALSE(sdk().isDebuggerOpen());
}

}  // namespace
}  // namespace snipdrop::test
