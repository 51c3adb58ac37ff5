#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "services/hub/BaseManager.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class Text;
class Toggle;
}

/// The privacy-consent screen: up to three pages asking whether the player accepts personalised
/// advertising and analytics, the partners with a button to each one's privacy policy, and the
/// two answers stored in the service store. Every opening ends through one of the accept paths,
/// so both answers are stored, handed to the attribution and social SDKs, and the caller's
/// completion action runs exactly once.
/// A child of the hub (`PGManager::gdprManager()`).
class GdprManager : public BaseManager {
 public:
  /// One advertising or measurement partner.
  struct Privacy {
    Privacy(std::string lab, std::string lin, bool display) : label(std::move(lab)), link(std::move(lin)), display(display) {}
    std::string label;
    std::string link;  ///< the partner's privacy-policy page
    bool display;      ///< the partner gets a button
  };

  GdprManager();

  /// The screen's root; its object is active exactly while the screen is shown.
  engine::Ref<engine::Canvas> canvas;
  /// Resource path of the partner button template (a button with a text label among its
  /// descendants).
  std::string pfBPrivacy;
  /// Receives the partner buttons (a layout grid).
  engine::Ref<engine::GameObject> gridPrivacies;
  engine::Ref<engine::GameObject> step1;
  engine::Ref<engine::GameObject> step2;
  engine::Ref<engine::GameObject> step3;
  engine::Ref<engine::Button> bS1Accept;
  engine::Ref<engine::Button> bS1No;
  engine::Ref<engine::Button> bS2Accept;
  engine::Ref<engine::Button> bS2Next;
  engine::Ref<engine::Button> bS3Accept;
  engine::Ref<engine::Button> bS3Back;
  engine::Ref<engine::Toggle> togAnalytics;
  engine::Ref<engine::Toggle> togAds;
  /// Texts in which "[GAME]" is replaced by the product name.
  std::vector<engine::Ref<engine::Text>> texts;

  /// Opens the screen at page 1 with the switches preset from the store; `action` runs once,
  /// when the player leaves it. Opening it again while it is open keeps the first action and
  /// runs the new one too when the player leaves.
  void Show(std::function<void()> action);
  bool IsShown() const;
  const std::vector<Privacy>& Privacies() const { return privacies; }
  /// The partner buttons made at creation, in list order.
  const std::vector<engine::Ref<engine::Button>>& PartnerButtons() const { return _partnerButtons; }

 protected:
  void awake() override;

 private:
  void Accept();
  void Confirm();
  void ShowStep(engine::GameObject* step);
  void HideAllSteps();
  void InitPrivacies();
  void Finish();
  /// Hands the stored answers to the SDKs that act on them: analytics to the attribution
  /// manager, ads to the social SDK (the ad controller applies the ads answer to the ad SDK in
  /// its completion action).
  void PassOnAnswers();

  std::function<void()> _action;
  std::vector<Privacy> privacies;
  std::vector<engine::Ref<engine::Button>> _partnerButtons;
};
