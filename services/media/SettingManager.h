#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Ref.h"
#include "services/hub/BaseManager.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}

/// The settings panel: toggles for sound effects, music and vibration, the language button,
/// the privacy button, the close button and the version line, whose quick double tap opens the
/// ad network's debugger. The component sits on the panel's own object, which is hidden until
/// Show(); features switched off in the configuration have their buttons hidden.
class SettingManager : public BaseManager {
 public:
  static constexpr glm::vec4 COLOR_ON{1.f, 1.f, 1.f, 1.f};
  static constexpr glm::vec4 COLOR_OFF{0.7f, 0.7f, 0.7f, 1.f};
  /// Two taps on the version line closer than this (game clock) open the debugger.
  static constexpr double DOUBLE_TAP_SECONDS = 0.3;
  /// How long a message stays on the status line (real time).
  static constexpr float STATUS_SECONDS = 4.f;

  // Set in the scene.
  engine::Ref<engine::Button> bClose;
  engine::Ref<engine::Button> bDataPrivacy;
  engine::Ref<engine::Button> bSoundEffect;
  engine::Ref<engine::Button> bSoundMusic;
  engine::Ref<engine::Button> bVibration;
  engine::Ref<engine::GameObject> panelBts;
  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::Button> bLang;
  engine::Ref<engine::Text> tVersion;
  engine::Ref<engine::Button> bVersion;
  /// Optional: where the panel says that something cannot open in this build.
  engine::Ref<engine::Text> tStatus;

  /// Makes the panel visible over the current screen.
  void Show();
  /// Redraws the three toggles from the stored choices.
  void UpdateIHM();
  /// The text of the version line: "v<app>  sdk<services>" and " (<A/B sample>)" when there is one.
  static std::string VersionLine(const std::string& appVersion, const std::string& sample);
  /// Times the debugger screen was asked for (it may be missing from the build).
  int debuggerRequests() const { return _debuggerRequests; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void OnVersionTap();
  void OnLanguage();
  void ShowLanguageSprite();
  void SetStatus(const std::string& key);
  static void Paint(engine::Button* button, bool on);

  double _versionLastClick = 0.0;
  int _debuggerRequests = 0;
  float _statusLeft = 0.f;
};
