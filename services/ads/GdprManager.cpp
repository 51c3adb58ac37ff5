/*
 * Runs the consent pages and carries the player's two answers to the store, the SDKs and the
 * waiting caller. awake() lists the partners, hides the screen and wires the buttons; Show() later
 * opens page 1. Accept on page 1 or 2 records yes to both questions, while page 3 records what its
 * switches say through Confirm(). Both paths end in Finish(), which hides the screen, has
 * PassOnAnswers() read the store and runs the pending action, so the answers must be stored before
 * Finish() is called.
 */
#include "services/ads/GdprManager.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "services/analytics/FBManager.h"
#include "services/analytics/MmpManager.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"

namespace {

constexpr std::string_view kPlaceholder = "[GAME]";

// The search resumes after the inserted text, so a `to` that itself contains `from` is not
// replaced again without end. `from` must not be empty: an empty match is found at every position
// and the loop would not finish.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Looked up on each use and null while there is no hub, so callers test the result and go on
// without stored answers.
PGDataManager* store() {
  PGManager* hub = BaseManager::pgManager();
  return hub ? hub->dataManager() : nullptr;
}

}  // namespace

GdprManager::GdprManager() {
  privacies = {
      {"AdColony", "https://www.adcolony.com/privacy-policy/", true},
      {"Amazon", "https://www.amazon.com/gp/help/customer/display.html?nodeId=468496", false},
      {"AppLovin", "https://www.applovin.com/privacy/", true},
      {"Facebook", "https://www.facebook.com/about/privacy", true},
      {"Fyber", "https://www.fyber.com/privacy-policy/", true},
      {"Google", "https://policies.google.com/privacy", true},
      {"InMobi", "https://www.inmobi.com/privacy-policy/", true},
      {"IronSource", "https://developers.is.com/ironsource-mobile/air/ironsource-mobile-privacy-policy/", true},
      {"Line", "https://line.me/en/terms/policy/", true},
      {"Mintegral", "https://www.mintegral.com/en/privacy/", true},
      {"MyTarget", "https://legal.my.com/us/mytarget/privacy/", true},
      {"ByteDance", "https://www.bytedance.com/en/privacy", true},
      {"Smaato", "https://www.smaato.com/privacy/", false},
      {"TapJoy", "https://www.tapjoy.com/legal/players/privacy-policy/", false},
      {"Tenjin", "https://www.tenjin.com/privacy/", true},
      {"TikTok", "https://www.tiktok.com/legal/privacy-policy", true},
      {"Lumen Ads", "https://lumen-ads.example/privacy", true},
      {"Vungle", "https://vungle.com/privacy/", true},
  };
}

void GdprManager::awake() {
  BaseManager::awake();
  InitPrivacies();
  HideAllSteps();
  for (const engine::Ref<engine::Text>& label : texts) {
    engine::Text* t = label.get();
    if (!t || t->text().find(kPlaceholder) == std::string::npos) continue;
    std::string value = t->text();
    replaceAll(value, kPlaceholder, engine::AppIdentity::kProductName);
    t->setText(std::move(value));
  }
  if (bS1Accept) bS1Accept->onClick().addListener(this, &GdprManager::Accept);
  if (bS1No) bS1No->onClick().addListener([this] { ShowStep(step2.get()); });
  if (bS2Accept) bS2Accept->onClick().addListener(this, &GdprManager::Accept);
  if (bS2Next) bS2Next->onClick().addListener([this] { ShowStep(step3.get()); });
  if (bS3Accept) bS3Accept->onClick().addListener(this, &GdprManager::Confirm);
  if (bS3Back) bS3Back->onClick().addListener([this] { ShowStep(step2.get()); });
}

void GdprManager::InitPrivacies() {
  engine::GameObject* grid = gridPrivacies.get();
  engine::ResourceFolder* resources = world().service<engine::ResourceFolder>();
  std::shared_ptr<engine::Prefab> button =
      resources && !pfBPrivacy.empty() ? resources->load<engine::Prefab>(pfBPrivacy) : nullptr;
  if (!grid || !button) {
    engine::Log::warning("[GDPR] no partner button template ('" + pfBPrivacy + "') or grid: the partners are not listed");
    return;
  }
  for (const Privacy& p : privacies) {
    if (!p.display) continue;
    engine::GameObject* copy = button->instantiate(world(), grid);
    if (!copy) continue;
    copy->setName(p.label);
    copy->setActive(true);
    if (engine::Text* label = copy->getComponentInChildren<engine::Text>(true)) label->setText(p.label);
    engine::Button* b = copy->getComponentInChildren<engine::Button>(true);
    // A copy without a button stays in the grid as a plain label and gets no entry in
    // `_partnerButtons`.
    if (!b) continue;
    // Only a web page opens; any other address is refused by the opener with one line.
    const std::string link = p.link;
    b->onClick().addListener([link] { engine::openUrl(link); });
    // Indexes here do not match `privacies`, since hidden partners are skipped: the second entry
    // has `display` false, so the second button belongs to the third entry.
    _partnerButtons.emplace_back(b);
  }
}

void GdprManager::Show(std::function<void()> action) {
  // Reopening also resets the switches to the stored answers, dropping changes not yet confirmed.
  // Without a store both start switched on.
  if (engine::Toggle* t = togAnalytics.get()) t->setIsOnWithoutNotify(store() ? store()->GetGdprAnalytics() : true);
  if (engine::Toggle* t = togAds.get()) t->setIsOnWithoutNotify(store() ? store()->GetGdprAds() : true);
  // The pending action is moved into `first` before `_action` is overwritten, so a third opening
  // wraps the pair and the three run in the order they were given.
  if (IsShown() && _action) {
    // Opened again before the player left: the first caller still gets its completion.
    _action = [first = std::move(_action), second = std::move(action)] {
      if (first) first();
      if (second) second();
    };
  } else {
    _action = std::move(action);
  }
  ShowStep(step1.get());
}

bool GdprManager::IsShown() const {
  engine::Canvas* c = canvas.get();
  return c && c->gameObject().activeInHierarchy();
}

void GdprManager::ShowStep(engine::GameObject* step) {
  // Hiding everything first keeps at most one page active, whichever page the player comes from.
  HideAllSteps();
  if (engine::Canvas* c = canvas.get()) c->gameObject().setActive(true);
  if (step) step->setActive(true);
}

void GdprManager::HideAllSteps() {
  if (engine::Canvas* c = canvas.get()) c->gameObject().setActive(false);
  for (engine::GameObject* s : {step1.get(), step2.get(), step3.get()}) {
    if (s) s->setActive(false);
  }
}

void GdprManager::Accept() {
  if (PGDataManager* s = store()) {
    s->SetGdprAnalytics(true);
    s->SetGdprAds(true);
  }
  Finish();
}

void GdprManager::Confirm() {
  if (PGDataManager* s = store()) {
    // A switch missing from the scene counts as yes, the same default that Show() uses without a
    // store.
    s->SetGdprAnalytics(togAnalytics ? togAnalytics->isOn() : true);
    s->SetGdprAds(togAds ? togAds->isOn() : true);
  }
  Finish();
}

void GdprManager::PassOnAnswers() {
  PGManager* hub = pgManager();
  const PGDataManager* s = store();
  // The answers are read back from the store instead of being passed in, so both accept paths
  // share this step; without a store the SDKs are told nothing.
  if (!hub || !s) return;
  if (MmpManager* mmp = hub->mmpManager()) mmp->SetConsent(s->GetGdprAnalytics());
  if (FBManager* fb = hub->fbManager()) fb->SetConsent(s->GetGdprAds());
}

void GdprManager::Finish() {
  HideAllSteps();
  PassOnAnswers();
  // The action is taken out and `_action` cleared before the call, because the action may call
  // Show() again; clearing afterwards would erase the newly given one. The explicit null is needed
  // since a moved-from std::function has an unspecified state.
  std::function<void()> action = std::move(_action);
  _action = nullptr;
  if (action) action();
}
