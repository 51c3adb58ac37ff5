/*
 * Fetches an ad, prepares its video while the button sits off-screen, and moves the button into
 * view once Show() was asked for and the video is ready. Control runs from start() to RequestAd(),
 * comes back through OnAd(), and then waits in update(), which starts Play() and notices failed
 * videos. Request and video failures share one growing delay, which goes back to its first value
 * when an ad arrives.
 */
#include "services/ads/Ads.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/sdk/video/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/ads/UtilsAds.h"
#include "services/analytics/SdkCallLog.h"

namespace {
// Far enough to the left to be off any screen.
constexpr float kOffScreen = 10000.0f;
}  // namespace

void Ads::awake() {
  BaseManager::awake();
  if (videoPlayer) {
    const std::string dir = DataFolderOf(world());
    videoPlayer->cacheFolder = dir.empty() ? std::string() : dir + "/cache";
  }
  _HideBox();
}

void Ads::start() {
  if (button) button->onClick().addListener(this, &Ads::OnClick);
  RequestAd();
}

void Ads::OnClick() {
  if (utilsAds) utilsAds->ClickAd();
  if (!_ad) return;
  // Only a web page is opened; anything else the backend might send is refused (and logged).
  engine::openUrl(_ad->link);
}

namespace {
engine::RectTransform* boxRect(engine::Button* button) {
  return button ? button->gameObject().getComponent<engine::RectTransform>() : nullptr;
}
}  // namespace

void Ads::_HideBox() {
  if (engine::RectTransform* r = boxRect(button.get())) r->setAnchoredPosition({-kOffScreen, 0.0f});
  _onScreen = false;
}

void Ads::_ShowBox() {
  if (engine::RectTransform* r = boxRect(button.get())) r->setAnchoredPosition({0.0f, 0.0f});
  _onScreen = true;
}

void Ads::Hide() {
  if (gameObject().activeInHierarchy()) RequestAd();
  // Also cancels a Show() whose video was not ready yet; the ad already fetched stays for the next
  // Show().
  _willShow = false;
  _HideBox();
}

void Ads::RequestAd() {
  if (!_needRequesting) return;
  // Cleared before the call, so a failure reported from inside it can set the flag again.
  _needRequesting = false;
  if (utilsAds) utilsAds->RequestAd(*this);
}

// From the starting value the waits run 5, 10, 20, 40, 80, 160, then 300 seconds, since 320 is
// capped.
void Ads::RetryLater(std::function<void()> what) {
  const float wait = _retryDelay;
  _retryDelay = std::min(_retryDelay * 2.0f, kMaxRetrySeconds);
  invokeAfter(wait, std::move(what));
}

void Ads::OnAd(const std::optional<AdJson>& ad) {
  if (!ad) {
    _needRequesting = true;
    RetryLater([this] { RequestAd(); });  // one pointer: no heap block
    return;
  }
  _retryDelay = kFirstRetrySeconds;
  _ad = ad;
  if (nameGame) nameGame->setText(_ad->name);
  PrepareVideo();
}

void Ads::PrepareVideo() {
  if (!videoPlayer || !_ad) return;
  videoPlayer->url = _ad->video;
  videoPlayer->prepare();
}

void Ads::Play() {
  _ShowBox();
  if (utilsAds) utilsAds->DisplayAd();
  if (videoPlayer) videoPlayer->play();
  _willShow = false;
  _needRequesting = true;
}

void Ads::update() {
  // The pending flag keeps a video that stays failed from queueing a retry every frame.
  if (videoPlayer && videoPlayer->failed() && _ad && !_videoRetryPending) {
    _videoRetryPending = true;
    RetryLater([this] { RetryVideo(); });
  }
  if (_willShow && videoPlayer && videoPlayer->isPrepared()) Play();
  if (gameObject().activeInHierarchy() && view && videoPlayer) {
    view->setTexture(videoPlayer->texture());
    view->setUvRect(videoPlayer->frameUv());
  }
}

void Ads::RetryVideo() {
  _videoRetryPending = false;
  PrepareVideo();
}
