#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class ResourceFolder;
}

/// Optional log categories of the service layer, as bit flags; a category writes its lines only
/// when its bit is set in `PGConfig::activeLogs`.
enum class PGLogCategories : uint32_t { None = 0, LDResourceLoad = 1, LDRequests = 2, ApplovinMax = 4 };

constexpr PGLogCategories operator|(PGLogCategories a, PGLogCategories b) {
  return static_cast<PGLogCategories>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr PGLogCategories operator&(PGLogCategories a, PGLogCategories b) {
  return static_cast<PGLogCategories>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
/// Whether every bit of `flag` is set in `value` (a has-flag test; None is always set).
constexpr bool HasFlag(PGLogCategories value, PGLogCategories flag) { return (value & flag) == flag; }

/// A local notification to schedule automatically.
struct Notification {
  std::string key;
  std::string title;
  std::string message;
  int minutes = 0;
  bool repeats = false;
  bool optionAlert = true;
  bool optionSound = true;
  bool optionBadge = true;
  int numberBadge = 0;

  bool operator==(const Notification&) const = default;
};

/// The service layer's per-game settings, set by the game's makers and shipped as the JSON asset
/// Config/PGConfigData. Nothing but the hub's start-up changes it at run time.
/// Field names are the asset's keys; strings the makers leave unset are "".
struct PGConfig {
  static constexpr const char* VERSION = "1.32.2";
  /// Resource path of the shipped record.
  static constexpr const char* ASSET = "Config/PGConfigData";

  std::string gamePgId;
  bool Vibration = false;
  bool VibrationDebugLog = false;
  bool SoundEffect = false;
  bool SoundMusic = false;
  bool NotifAuthorizationAlert = true;
  bool NotifAuthorizationBadge = true;
  bool NotifAuthorizationSound = true;
  std::vector<Notification> NotificationsAuto;
  int ABVersion = 1;
  std::string ABForcedSample;
  std::vector<std::string> ABSamples;
  bool ABDebugLog = true;
  bool RateBoxShow = false;
  bool BannerDisplayOnInit = true;
  bool BannerDisplayOnInitEditor = true;
  float InterstitialInterval = 20.0f;  ///< seconds
  PGLogCategories activeLogs = PGLogCategories::None;
  std::string Name;
  std::string FbAppId;
  std::string FbClientToken;
  std::string appleId;
  bool MmpAdjust = true;
  std::string MmpAdjustAppToken;
  bool MmpTenjin = true;
  std::string AdMobAndroidAppId;
  std::string AdMobIosAppId;
  std::string IosInterstitial;
  std::string IosRewarded;
  std::string IosBanner;
  std::string AndroidInterstitial;
  std::string AndroidRewarded;
  std::string AndroidBanner;
  std::string AmazonIosAppID;
  std::string AmazonIosInterstitial;
  std::string AmazonIosRewarded;
  std::string AmazonIosBanner;
  std::string AmazonAndroidAppID;
  std::string AmazonAndroidInterstitial;
  std::string AmazonAndroidRewarded;
  std::string AmazonAndroidBanner;
  /// The ad-mediation SDK key of the maker's account (86 letters, digits, '_' and '-').
  std::string AdSdkKey;
  /// The maker's privacy-policy page, opened where no consent dialog applies.
  std::string DataPrivacyUrl;
  /// The games backend's production root, to which the API version and a path are appended
  /// ("https://…/v" + "6/analytics/session"). Must be an https:// address.
  std::string BackendUrlProd;

  bool operator==(const PGConfig&) const = default;

  /// Whether lines of category `c` are written.
  bool HasLog(PGLogCategories c) const { return HasFlag(activeLogs, c); }

  /// The device's identifier for this app, as the platform reports it (stable per device).
  const std::string& deviceKey() const;
  /// Accepted and ignored: the identifier belongs to the device.
  void setDeviceKey(const std::string&) {}
  /// The application identifier (package name) of the build.
  std::string GetAndroidId() const;
  /// One warning line: "[Ludora][CONFIG]" directly followed by `msg`.
  void LogWarning(const std::string& msg) const;

  /// The record of the asset "PGConfigData" in `resources`; empty when there is no such asset.
  /// A broken asset still gives a record (see Load).
  static std::optional<PGConfig> Create(engine::ResourceFolder& resources);
  /// The record of the asset at `path`. A missing or unreadable asset, or text that is not a JSON
  /// object, logs one line naming the file and gives the defaults; inside the object, each
  /// missing or mistyped field logs one line naming the file and the field and keeps its default.
  static PGConfig Load(engine::ResourceFolder* resources, std::string_view path = ASSET);
  /// The record described by `json`; `source` names it in log lines.
  static PGConfig FromJson(const nlohmann::json& json, std::string_view source);
  /// Every field as a JSON object in the asset's form.
  nlohmann::json ToJson() const;
};
