#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/ads/AdJson.h"
#include "services/analytics/RequestManager.h"
#include "services/hub/BaseManager.h"

class Ads;

/// The cross-promotion protocol: ask the backend for an ad ("request"), report that it was shown
/// ("display") or clicked ("click"). Every call after the first carries the ad on hand.
class UtilsAds : public BaseManager {
 public:
  /// Receives the ad, or nothing when the request failed or the answer was not an ad.
  using OnComplete = std::function<void(const std::optional<AdJson>& ad)>;

  /// Sends "request" when the game has a backend id (gamePgId); otherwise nothing is sent and
  /// `action` is never called.
  void RequestAd(OnComplete action);
  /// The same, answered to the cross-promotion box (while it lives).
  void RequestAd(Ads& box);
  void DisplayAd();
  void ClickAd();
  /// The ad inside the backend's wrapper {"data": ad}; empty (one log line) when it is not one.
  static std::optional<AdJson> JsonToObject(const std::string& str);

  /// The address of `action` ("request", "display", "click").
  std::string GetUrl(const std::string& action) const;

 protected:
  void awake() override;

 private:
  /// GetUrl(action) appended to `out`.
  void AppendUrl(std::string& out, std::string_view action) const;
  /// Sends `action` with the URL built in the kept text.
  void Send(std::string_view action, RequestManager::OnComplete done);

  std::string _url;
};
