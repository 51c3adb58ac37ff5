/*
 * Draws the ads from canned campaigns: a banner strip and a full-screen card under one canvas
 * root. The object tree is built once, by prepare() or by the first ad, and after that ads just
 * rewrite texts and colours and switch objects on or off. The root is shared, so hiding one ad
 * turns it off only when the other is not showing. While a full-screen ad is up, update() has to
 * be called with the elapsed time to drive the countdown, the progress bar and the close button.
 * Presses go out through the Actions callbacks and change nothing here by themselves.
 */
#include "engine/sdk/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/sdk/ads/AdOverlayWidgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using namespace adwidgets;

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kInk{0.08f, 0.09f, 0.14f, 1.0f};
constexpr glm::vec4 kMuted{0.72f, 0.75f, 0.84f, 1.0f};
constexpr float kProgressWidth = 1000.0f;

// What the creatives advertise: a title and a line, with the card's colour.
struct Campaign {
  // openFullscreen() takes the first byte of the title as the icon's letter, so a title has to
  // start with a one-byte character.
  const char* title;
  const char* line;
  glm::vec4 color;
};
constexpr Campaign kCampaigns[] = {
    {"Tower Tumble", "Stack it high. Watch it fall.", {0.93f, 0.42f, 0.27f, 1.0f}},
    {"Bubble Harbor", "Pop your way across the bay!", {0.20f, 0.58f, 0.93f, 1.0f}},
    {"Pixel Orchard", "Grow, harvest, trade. Relax.", {0.30f, 0.72f, 0.42f, 1.0f}},
    {"Rocket Rally", "Race through the asteroid belt", {0.56f, 0.36f, 0.88f, 1.0f}},
    {"Word Garden", "A new puzzle every morning", {0.95f, 0.68f, 0.20f, 1.0f}},
    {"Lava Leap", "Jump. Don't look down.", {0.86f, 0.25f, 0.40f, 1.0f}},
};

const Campaign& campaignOf(const AdInfo& ad) {
  // FNV-1a of the creative: the same creative always looks the same.
  uint32_t h = 2166136261u;
  // The cast keeps bytes above 127 from turning negative where char is signed, which would give
  // another hash there. The multiplication is meant to wrap at 32 bits.
  for (char c : ad.creativeIdentifier) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return kCampaigns[h % std::size(kCampaigns)];
}

// Moves each colour channel by the share `amount` of its distance to white and makes the result
// opaque: 0.20 with an amount of 0.75 becomes 0.20 + 0.80 * 0.75 = 0.80.
glm::vec4 lighter(glm::vec4 c, float amount) { return glm::vec4(glm::vec3(c) + (glm::vec3(1.0f) - glm::vec3(c)) * amount, 1.0f); }

}  // namespace

AdOverlay::AdOverlay(World& world, Actions actions) : world_(world), actions_(std::move(actions)) {}

AdOverlay::~AdOverlay() {
  // The world may already be gone with its objects (they are destroyed before its systems).
  if (GameObject* root = root_.get()) world_.destroy(*root);
}

bool AdOverlay::built() const { return static_cast<bool>(root_); }

// Makes the whole tree in one go and leaves both the banner and the full-screen part inactive.
// Callers test built() first, since a second run would make a second root and point the refs at
// it.
void AdOverlay::build() {
  GameObject& root = canvasRoot(world_, "AdSdkOverlay", kSortOrder);
  root_ = Ref<GameObject>(&root);

  // The banner: a strip across the bottom (or the top) of the screen; a tap anywhere on it counts.
  GameObject& banner = box(root, "Banner", {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 170.0f}, {0.5f, 0.0f});
  // The image has to be there before button(), which turns touches on for an image it finds on the
  // object.
  image(banner, {0.97f, 0.97f, 0.99f, 1.0f});
  bannerButton_ = Ref<Button>(&button(banner, [this] {
    if (actions_.clickBanner) actions_.clickBanner();
  }));
  GameObject& badge = box(banner, "AdBadge", {0.0f, 0.5f}, {0.0f, 0.5f}, {80.0f, 0.0f}, {100.0f, 64.0f});
  image(badge, {0.99f, 0.80f, 0.22f, 1.0f}, 14.0f);
  text(fill(badge, "Label"), "Ad", 40, kInk, TextAnchor::MiddleCenter, true);
  // The box is anchored to both sides, so its width is the strip's less 440. With the shift of -40
  // it runs from 180 units off the left edge to 260 off the right one, clear of the badge, which
  // ends at 130, and of the OPEN label, which starts 230 from the right.
  bannerHeadline_ = Ref<Text>(&text(box(banner, "Headline", {0.0f, 0.5f}, {1.0f, 0.5f}, {-40.0f, 22.0f}, {-440.0f, 70.0f}),
                                    "", 50, kInk, TextAnchor::MiddleLeft, true));
  bannerNetwork_ = Ref<Text>(&text(box(banner, "Network", {0.0f, 0.5f}, {1.0f, 0.5f}, {-40.0f, -36.0f}, {-440.0f, 50.0f}),
                                   "", 34, {0.40f, 0.43f, 0.52f, 1.0f}, TextAnchor::MiddleLeft));
  GameObject& cta = box(banner, "Open", {1.0f, 0.5f}, {1.0f, 0.5f}, {-130.0f, 0.0f}, {200.0f, 100.0f});
  image(cta, {0.16f, 0.62f, 0.36f, 1.0f}, 50.0f);
  text(fill(cta, "Label"), "OPEN", 44, kWhite, TextAnchor::MiddleCenter, true);
  banner.setActive(false);
  banner_ = Ref<GameObject>(&banner);
  bannerRect_ = Ref<RectTransform>(banner.getComponent<RectTransform>());

  // The full-screen ad: a backdrop that takes every touch, the creative, the close button.
  GameObject& full = fill(root, "Fullscreen");
  image(full, {0.03f, 0.04f, 0.09f, 0.97f}, 0.0f, true);
  GameObject& adBadge = at(full, "AdBadge", {0.0f, 1.0f}, {110.0f, -150.0f}, {110.0f, 66.0f});
  image(adBadge, {0.99f, 0.80f, 0.22f, 1.0f}, 14.0f);
  text(fill(adBadge, "Label"), "Ad", 42, kInk, TextAnchor::MiddleCenter, true);
  network_ = Ref<Text>(&text(at(full, "Network", {0.0f, 1.0f}, {430.0f, -150.0f}, {480.0f, 66.0f}), "", 40, kMuted,
                             TextAnchor::MiddleLeft));

  GameObject& card = at(full, "Card", {0.5f, 0.5f}, {0.0f, 60.0f}, {1000.0f, 1500.0f});
  card_ = Ref<Image>(&image(card, kCampaigns[0].color, 64.0f));
  GameObject& icon = at(card, "Icon", {0.5f, 0.5f}, {0.0f, 430.0f}, {340.0f, 340.0f});
  icon_ = Ref<Image>(&image(icon, kWhite, 80.0f));
  iconLetter_ = Ref<Text>(&text(fill(icon, "Letter"), "", 200, kInk, TextAnchor::MiddleCenter, true));
  headline_ = Ref<Text>(&text(at(card, "Headline", {0.5f, 0.5f}, {0.0f, 130.0f}, {920.0f, 150.0f}), "", 96, kWhite,
                              TextAnchor::MiddleCenter, true));
  body_ = Ref<Text>(&text(at(card, "Body", {0.5f, 0.5f}, {0.0f, -20.0f}, {880.0f, 120.0f}), "", 56, kWhite));
  text(at(card, "Rating", {0.5f, 0.5f}, {0.0f, -160.0f}, {880.0f, 90.0f}), "\u2605\u2605\u2605\u2605\u2605  4.7", 56,
       {1.0f, 0.93f, 0.55f, 1.0f});
  GameObject& install = at(card, "Install", {0.5f, 0.5f}, {0.0f, -460.0f}, {660.0f, 200.0f});
  image(install, {0.16f, 0.70f, 0.38f, 1.0f}, 100.0f);
  action_ = Ref<Button>(&button(install, [this] {
    if (actions_.clickAd) actions_.clickAd();
  }));
  text(fill(install, "Label"), "INSTALL", 84, kWhite, TextAnchor::MiddleCenter, true);

  // The countdown and the close button are centred on the same point. update() turns one on and
  // the other off, so they take turns there.
  GameObject& countdownBox = at(full, "Countdown", {1.0f, 1.0f}, {-130.0f, -150.0f}, {120.0f, 120.0f});
  image(countdownBox, {1.0f, 1.0f, 1.0f, 0.16f}, 60.0f);
  countdown_ = Ref<Text>(&text(fill(countdownBox, "Seconds"), "", 60, kWhite, TextAnchor::MiddleCenter, true));
  countdownBox_ = Ref<GameObject>(&countdownBox);
  GameObject& close = at(full, "Close", {1.0f, 1.0f}, {-130.0f, -150.0f}, {140.0f, 140.0f});
  image(close, {0.95f, 0.95f, 0.98f, 1.0f}, 70.0f);
  closeButton_ = Ref<Button>(&button(close, [this] {
    if (actions_.close) actions_.close();
  }));
  text(fill(close, "Cross"), "\u2715", 72, kInk, TextAnchor::MiddleCenter, true);
  close_ = Ref<GameObject>(&close);

  GameObject& progress = box(full, "Progress", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 230.0f}, {kProgressWidth, 26.0f});
  image(progress, {1.0f, 1.0f, 1.0f, 0.18f}, 13.0f);
  // Anchored and pivoted at the left edge, the bar grows to the right as its width is set. Its
  // height follows the track, which is why update() passes 0 for the height.
  GameObject& bar = box(progress, "Fill", {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.5f});
  image(bar, {0.99f, 0.80f, 0.22f, 1.0f}, 13.0f);
  progressFill_ = Ref<RectTransform>(bar.getComponent<RectTransform>());
  progress_ = Ref<GameObject>(&progress);
  rewardNote_ = Ref<Text>(&text(at(full, "RewardNote", {0.5f, 0.0f}, {0.0f, 340.0f}, {1100.0f, 100.0f}), "", 58, kWhite,
                                TextAnchor::MiddleCenter, true));
  personalised_ = Ref<Text>(&text(at(full, "Personalised", {0.5f, 0.0f}, {0.0f, 120.0f}, {1100.0f, 60.0f}), "", 36,
                                  kMuted));
  full.setActive(false);
  fullscreen_ = Ref<GameObject>(&full);

  // The texts an ad fills in get their room now, while the SDK is made ready, not at the first ad.
  constexpr size_t kTextRoom = 128;
  bannerLine_.reserve(kTextRoom);
  for (const Ref<Text>& t : {bannerHeadline_, bannerNetwork_, network_, headline_, body_, rewardNote_, personalised_}) {
    t->reserve(kTextRoom);
  }
}

void AdOverlay::prepare() {
  if (built()) return;
  build();
  root_->setActive(false);
}

// Hiding a strip that was never built returns at once, so a call with nullptr does not build the
// tree.
void AdOverlay::setBanner(const AdInfo* ad, BannerPosition position) {
  if (!ad && !built()) return;
  if (!built()) build();
  if (!ad) {
    banner_->setActive(false);
    // A full-screen ad hangs under the same root and would vanish with it, so the root stays on
    // while one is open.
    if (!fullscreenOpen_) root_->setActive(false);
    return;
  }
  // Anchors and pivot move together. With the pivot on the same edge as the anchors and a position
  // of 0, the strip lies against that edge and extends into the screen; changing the anchors alone
  // would push it outside.
  const bool top = position == BannerPosition::TopCenter;
  bannerRect_->setAnchors({0.0f, top ? 1.0f : 0.0f}, {1.0f, top ? 1.0f : 0.0f});
  bannerRect_->setPivot({0.5f, top ? 1.0f : 0.0f});
  const Campaign& c = campaignOf(*ad);
  // The line is put together in a member so that its reserved room is used again at each refresh.
  bannerLine_.assign(c.title).append(" \u2014 play free");
  bannerHeadline_->setText(bannerLine_);
  bannerNetwork_->setText(ad->networkName);
  // The root may be off, from build() or from an earlier hide, and the strip cannot show under an
  // inactive parent.
  root_->setActive(true);
  banner_->setActive(true);
}

// Fills in the card, forgets what the last ad showed and then runs update() once so that the
// changing parts have a state before the first frame. format_ and fullscreenOpen_ must be set
// before that call: update() branches on the first and returns at once without the second.
void AdOverlay::openFullscreen(const AdInfo& ad, AdFormat format, bool personalised) {
  if (!built()) build();
  format_ = format;
  const Campaign& c = campaignOf(ad);
  network_->setText(ad.networkName);
  card_->setColor(c.color);
  icon_->setColor(lighter(c.color, 0.75f));
  iconLetter_->setText(std::string(c.title, 1));
  iconLetter_->setColor(c.color);
  headline_->setText(c.title);
  body_->setText(c.line);
  personalised_->setText(personalised ? "" : "Non-personalised ad");
  progress_->setActive(format == AdFormat::Rewarded);
  shownCountdown_ = -1;
  // Zero stands for an empty note in an interstitial but for \"Reward earned!\" in a rewarded
  // video. Without this reset, an interstitial opened after a finished video would find 0 already
  // there and keep the old text. The -1 values match nothing update() can compute, so its first
  // run writes.
  shownNote_ = -1;
  shownProgress_ = -1.0f;
  fullscreenOpen_ = true;
  root_->setActive(true);
  fullscreen_->setActive(true);
  update(0.0, 0.0f, 0.0f, false);
}

void AdOverlay::closeFullscreen() {
  if (!built()) return;
  fullscreenOpen_ = false;
  fullscreen_->setActive(false);
  // The banner's own flag decides here: if the strip was on before the full-screen ad, it is still
  // on and needs the root.
  if (!banner_->activeSelf()) root_->setActive(false);
}

// Sets the text only when the number differs from the one on screen, so most frames of a countdown
// do no text work.
void AdOverlay::showCountdown(int value, bool rewarded) {
  if (value == shownCountdown_) return;
  shownCountdown_ = value;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  countdown_->setText(buf);
  (void)rewarded;
}

// Called each frame while a full-screen ad is up. An interstitial trades its countdown for the
// close button; a rewarded video moves its bar and its note. Cached values keep unchanged texts
// and sizes from being set again.
void AdOverlay::update(double seconds, float closeDelay, float rewardDuration, bool rewardGranted) {
  if (!built() || !fullscreenOpen_) return;
  if (format_ == AdFormat::Interstitial) {
    // A countdown until the close button may be pressed.
    const bool canClose = seconds + 1e-9 >= closeDelay;
    close_->setActive(canClose);
    countdownBox_->setActive(!canClose);
    // Rounds up, so a delay of 5 s shows 3 at 2.3 s and 2 at exactly 3 s. As this runs only before
    // the delay is over, the number does not reach 0. The tiny subtraction absorbs rounding noise
    // that would otherwise show one second too many.
    if (!canClose) showCountdown(static_cast<int>(std::ceil(closeDelay - seconds - 1e-9)), false);
    if (shownNote_ != 0) {
      shownNote_ = 0;
      rewardNote_->setText("");
    }
    return;
  }
  // A rewarded video: the close button is there from the start (closing early gives nothing),
  // with the seconds left until the reward beside the bar.
  close_->setActive(true);
  countdownBox_->setActive(false);
  // A duration of zero or less gives a full bar instead of a division by zero. With 30 s, 7.5 s on
  // screen gives 0.25 and a bar 250 units wide.
  const float fraction = rewardDuration > 0.0f ? std::clamp(static_cast<float>(seconds / rewardDuration), 0.0f, 1.0f) : 1.0f;
  // Steps under a tenth of a unit are skipped. The comparison is with the last width set, not the
  // last frame, so small steps add up until one is drawn.
  if (std::abs(fraction - shownProgress_) > 1e-4f) {
    shownProgress_ = fraction;
    progressFill_->setSizeDelta({kProgressWidth * fraction, 0.0f});
  }
  // The note stays at 1 s or more until the caller reports the reward as granted, so the screen
  // cannot announce a reward ahead of the caller's decision.
  const int left = rewardGranted ? 0 : std::max(1, static_cast<int>(std::ceil(rewardDuration - seconds - 1e-9)));
  if (left != shownNote_) {
    shownNote_ = left;
    char buf[32];
    if (left == 0) std::snprintf(buf, sizeof buf, "Reward earned!");
    else std::snprintf(buf, sizeof buf, "Reward in %d s", left);
    rewardNote_->setText(buf);
  }
}

// For an interstitial this stays null until update() has turned the close button on; for a
// rewarded video it is there from the start.
Button* AdOverlay::closeButton() const {
  if (!fullscreenOpen_ || !close_ || !close_->activeInHierarchy()) return nullptr;
  return closeButton_.get();
}

Button* AdOverlay::actionButton() const { return fullscreenOpen_ ? action_.get() : nullptr; }

Button* AdOverlay::bannerButton() const {
  return banner_ && banner_->activeInHierarchy() ? bannerButton_.get() : nullptr;
}

}  // namespace engine
