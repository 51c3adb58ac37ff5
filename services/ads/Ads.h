#pragma once

#include <functional>
#include <optional>

#include "engine/core/Ref.h"
#include "services/ads/AdJson.h"
#include "services/hub/BaseManager.h"

namespace engine {
class Button;
class RawImage;
class Text;
class VideoPlayer;
}  // namespace engine
class UtilsAds;

/// The cross-promotion box: a short video of another of the maker's games with its name, as a
/// button that opens the game's page. It asks for an ad as soon as it starts and prepares the
/// video off-screen; it comes on screen only when Show() is called. A failed request, or a video
/// that cannot be fetched, is tried again after a wait that doubles each time (5 s up to 5 min).
class Ads : public BaseManager {
 public:
  static constexpr float kFirstRetrySeconds = 5.0f;
  static constexpr float kMaxRetrySeconds = 300.0f;

  engine::Ref<UtilsAds> utilsAds;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::Ref<engine::RawImage> view;
  engine::Ref<engine::Text> nameGame;
  engine::Ref<engine::Button> button;

  const std::optional<AdJson>& ad() const { return _ad; }
  void setAd(std::optional<AdJson> ad) { _ad = std::move(ad); }

  /// The box plays as soon as its video is ready.
  void Show() { _willShow = true; }
  /// Off-screen again; after a Play the next ad is asked for.
  void Hide();
  /// Asks for an ad unless a request is already on its way or an ad is waiting to be shown.
  void RequestAd();

  bool onScreen() const { return _onScreen; }
  /// Seconds before the next retry, should the current request or video fail.
  float retryDelay() const { return _retryDelay; }
  /// The box's button was clicked: report it, then open the ad's page (http and https only).
  void OnClick();

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void Play();
  void _ShowBox();
  void _HideBox();
  friend class UtilsAds;
  void OnAd(const std::optional<AdJson>& ad);
  /// Runs `what` after the current wait, which then doubles.
  void RetryLater(std::function<void()> what);
  void PrepareVideo();
  void RetryVideo();

  std::optional<AdJson> _ad;
  bool _willShow = false;
  bool _needRequesting = true;
  bool _onScreen = false;
  bool _videoRetryPending = false;
  float _retryDelay = kFirstRetrySeconds;
};
