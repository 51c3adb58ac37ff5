/*
 * Builds a world around the ad SDK, writes its events into a journal and moves time in fixed
 * frames, so tests wait in simulated time and not on the clock. The make step adds the systems and
 * listeners but leaves the SDK unstarted; start goes on to set the key, initialize, wait and clear
 * the journal. The system pointers are null until one of them has run, and tap needs the input
 * system. A test calls one of the two once, then acts, steps frames and reads the journal.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/sdk/ads/AdSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine::test {

/// A world with input, the interface's event system and the ad SDK, on the reference screen,
/// stepped at 60 frames per second; a recorder of every SDK event as "<event> <format>".
struct AdSdkFixture : ::testing::Test {
  static constexpr double kFrame = 1.0 / 60.0;
  // Has the full length of 86 characters; a key of 85 is refused.
  static inline const std::string kKey = std::string(86, 'k');

  World world;
  Screen screen;
  InputSystem* input = nullptr;
  EventSystem* events = nullptr;
  AdSdk* sdk = nullptr;
  std::vector<std::string> journal;
  // Holds the full record of each payment, since the journal line has no amount or placement.
  std::vector<AdInfo> revenues;

  /// Fast and certain: every load fills after 0.1 s, nothing fails.
  static AdSdkSettings certain() {
    AdSdkSettings s;
    s.startLatency = 0.1f;
    s.consentDialogState = ConsentDialogState::Applies;
    s.countryCode = "FR";
    s.adUnits = {{"inter", AdFormat::Interstitial}, {"reward", AdFormat::Rewarded}, {"banner", AdFormat::Banner}};
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
      AdFormatBehaviour& b = s.behaviour(f);
      // Equal ends leave nothing to chance, so a test can count the frames until the answer.
      b.loadLatencyMin = b.loadLatencyMax = 0.1f;
      b.fillRate = 1.0f;
    }
    return s;
  }

  void make(AdSdkSettings settings = certain()) {
    world.provide<Screen>(&screen);
    input = &world.addSystem<InputSystem>();
    events = &world.addSystem<EventSystem>(world);
    sdk = &world.addSystem<AdSdk>(world, std::move(settings));
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
      // Copied into every listener, because they run long after this pass of the loop has ended.
      const std::string n = adFormatName(f);
      AdFormatEvents& e = sdk->events(f);
      e.loaded.addListener([this, n](const std::string&, const AdInfo&) { journal.push_back("loaded " + n); });
      e.loadFailed.addListener([this, n](const std::string&, const AdError& err) {
        // The code is written as a number, for example "loadFailed interstitial 204".
        journal.push_back("loadFailed " + n + " " + std::to_string(static_cast<int>(err.code)));
      });
      e.displayed.addListener([this, n](const std::string&, const AdInfo&) { journal.push_back("displayed " + n); });
      e.displayFailed.addListener([this, n](const std::string&, const AdError& err, const AdInfo&) {
        journal.push_back("displayFailed " + n + " " + std::to_string(static_cast<int>(err.code)));
      });
      e.clicked.addListener([this, n](const std::string&, const AdInfo&) { journal.push_back("clicked " + n); });
      e.hidden.addListener([this, n](const std::string&, const AdInfo&) { journal.push_back("hidden " + n); });
      e.revenuePaid.addListener([this, n](const std::string&, const AdInfo& a) {
        journal.push_back("revenue " + n);
        revenues.push_back(a);
      });
    }
    // This entry carries no format name, so it reads just "reward".
    sdk->onRewardedAdReceivedReward().addListener(
        [this](const std::string&, const AdReward&, const AdInfo&) { journal.push_back("reward"); });
    sdk->onSdkInitialized().addListener([this](const AdSdkConfiguration&) { journal.push_back("started"); });
  }

  /// Started, with the key set.
  void start(AdSdkSettings settings = certain()) {
    make(std::move(settings));
    sdk->setSdkKey(kKey);
    sdk->initialize();
    // Twelve frames cover the 0.1 s start latency. Settings with a latency above 0.2 s would
    // return from here before the SDK has started; such a test uses make.
    seconds(0.2);
    // Removes the "started" entry.
    journal.clear();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.runFrame(kFrame);
  }
  // Adding a half rounds to the nearest frame, so a product that lands just under a whole number
  // does not lose one. 0.2 s is 12 frames, and 0 s runs none.
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  /// A finger taps the middle of a button, through the input and the event system.
  void tap(Button& b) {
    const UiRect r = b.gameObject().getComponent<RectTransform>()->screenRect();
    // Taken once, so the release lands where the press did even if the layout changes in between.
    // The button is not read again after this.
    const glm::vec2 at = r.center();
    input->push({PointerEventType::Down, 0, at});
    // The press gets a frame of its own before the release, so a whole tap takes two frames, which
    // tests near a time limit must count.
    frames(1);
    input->push({PointerEventType::Up, 0, at});
    frames(1);
  }

  bool logged(const std::string& line) const {
    for (const std::string& j : journal) {
      // The whole line must match, so "reward" is not found in "revenue rewarded".
      if (j == line) return true;
    }
    return false;
  }
  int count(const std::string& line) const {
    int n = 0;
    for (const std::string& j : journal) n += j == line ? 1 : 0;
    return n;
  }
};

}  // namespace engine::test
