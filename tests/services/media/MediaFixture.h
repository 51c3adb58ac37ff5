#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Reachability.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/sdk/haptics/Haptics.h"
#include "engine/sdk/rate/RateBox.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "services/media/I18nManager.h"
#include "services/media/NoInternetManager.h"
#include "services/media/RateManager.h"
#include "services/media/SettingManager.h"
#include "services/media/SoundManager.h"
#include "services/media/VibrationManager.h"

namespace engine {
class Button;
class Text;
}

namespace snipdrop::test {

/// What reached the rumble motors.
struct RumbleCall {
  float low;
  float high;
  int ms;
};

/// A rumble output that records every call; `attached` says whether a device is there.
class RecordingRumble final : public engine::RumbleOutput {
 public:
  explicit RecordingRumble(std::vector<RumbleCall>& calls, bool& attached) : calls_(calls), attached_(attached) {}
  bool available() override { return attached_; }
  void rumble(float low, float high, int ms) override { calls_.push_back({low, high, ms}); }

 private:
  std::vector<RumbleCall>& calls_;
  bool& attached_;
};

/// The switches and files of one test's hub.
struct MediaSetup {
  bool soundEffect = true;
  bool soundMusic = true;
  bool vibration = true;
  bool rateBoxShow = true;
  std::string appleId = "1234567890";
  std::vector<std::string> abSamples;
  /// Copy the game's real Sounds folder into the test's resources.
  bool realSounds = true;
  /// Translation tables: "I18n/EN" -> JSON text, "I18nBase/FR" -> ...
  std::vector<std::pair<std::string, std::string>> files;
  engine::AudioMode audio = engine::AudioMode::None;
  /// Build the settings panel's buttons under the panel.
  bool settingsPanel = true;
};

/// A hub with every manager of sound, vibration, settings, language, connectivity and rating,
/// on a world with its own resource folder (in a temporary directory), a store in memory, a
/// recording rumble, a reachability the test switches, and an audio system (silent or loopback).
class MediaFixture : public ::testing::Test {
 protected:
  MediaFixture();
  ~MediaFixture() override;

  /// Builds the hub from `setup` and runs one frame. A second call starts a new "launch" on the
  /// same store.
  void build(const MediaSetup& setup = {});
  void frames(int n, double dt = 1.0 / 60.0);
  /// The source tree's assets folder.
  static std::filesystem::path sourceAssets();
  /// Writes a resource file of this test.
  void write(const std::string& rel, const std::string& text);

  engine::Button* button(const std::string& name) const;

  std::filesystem::path dir;
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::ResourceFolder> resources;
  engine::MemoryPrefsStore prefs;
  engine::LogCapture log;
  std::vector<RumbleCall> rumbles;
  bool controllerAttached = true;
  engine::NetworkReachability network = engine::NetworkReachability::LocalNetwork;
  int probes = 0;
  std::unique_ptr<engine::Reachability> reachability;
  std::unique_ptr<engine::Haptics> haptics;
  std::unique_ptr<engine::World> world;

  PGManager* hub = nullptr;
  PGDataManager* data = nullptr;
  SoundManager* sound = nullptr;
  VibrationManager* vibration = nullptr;
  I18nManager* i18n = nullptr;
  SettingManager* settings = nullptr;
  NoInternetManager* noInternet = nullptr;
  RateManager* rate = nullptr;
  engine::RateBox* rateBox = nullptr;
  engine::GameObject* overlay = nullptr;
  engine::Text* versionText = nullptr;
  engine::Text* statusText = nullptr;
};

}  // namespace snipdrop::test
