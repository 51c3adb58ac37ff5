#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/sdk/ads/AdTypes.h"

namespace engine {

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class World;

/// The ads on screen: a banner strip and one full-screen ad (an interstitial or a rewarded
/// video), built in the world's interface on a canvas above everything the game draws. The
/// full-screen ad covers the screen with a backdrop that takes every touch, so nothing under it
/// can be pressed while it is up. Objects are made on first use and kept, hidden, between ads.
///
/// A steady frame with an ad on screen allocates nothing: texts change only when the number
/// they show changes, and those texts fit in a short string.
class AdOverlay {
 public:
  struct Actions {
    std::function<void()> close;
    std::function<void()> clickAd;
    std::function<void()> clickBanner;
  };
  /// Canvas sort order of the ads: above any screen of the game.
  static constexpr int kSortOrder = 30000;

  AdOverlay(World& world, Actions actions);
  ~AdOverlay();
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  /// Builds the ads' objects, hidden, ahead of the first ad (otherwise the first ad builds them).
  void prepare();
  /// Shows `ad` in the banner strip at `position`; nullptr hides the strip.
  void setBanner(const AdInfo* ad, BannerPosition position);
  /// Puts a full-screen ad up.
  void openFullscreen(const AdInfo& ad, AdFormat format, bool personalised);
  void closeFullscreen();
  /// Brings the countdown, the close button and the progress up to date: `seconds` of real time
  /// on screen.
  void update(double seconds, float closeDelay, float rewardDuration, bool rewardGranted);

  /// The close button while it shows, else nullptr.
  Button* closeButton() const;
  Button* actionButton() const;
  Button* bannerButton() const;

 private:
  void build();
  bool built() const;
  void showCountdown(int value, bool rewarded);

  World& world_;
  Actions actions_;
  Ref<GameObject> root_;
  Ref<GameObject> banner_;
  Ref<RectTransform> bannerRect_;
  Ref<Text> bannerHeadline_;
  Ref<Text> bannerNetwork_;
  Ref<Button> bannerButton_;
  Ref<GameObject> fullscreen_;
  Ref<Text> network_;
  Ref<Image> card_;
  Ref<Text> iconLetter_;
  Ref<Image> icon_;
  Ref<Text> headline_;
  Ref<Text> body_;
  Ref<Button> action_;
  Ref<GameObject> countdownBox_;
  Ref<Text> countdown_;
  Ref<GameObject> close_;
  Ref<Button> closeButton_;
  Ref<GameObject> progress_;
  Ref<RectTransform> progressFill_;
  Ref<Text> rewardNote_;
  Ref<Text> personalised_;
  AdFormat format_ = AdFormat::Interstitial;
  int shownCountdown_ = -1;
  int shownNote_ = -1;
  float shownProgress_ = -1.0f;
  bool fullscreenOpen_ = false;
  /// The banner's headline as last put together.
  std::string bannerLine_;
};

}  // namespace engine
