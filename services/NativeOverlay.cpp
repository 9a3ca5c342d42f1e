/*
 * Shows the loader's current native ad on a card built once in OnCreate. All the work is in
 * LateUpdate: it drives the loader's timers, dresses the card when the loaded ad has changed,
 * switches the card on or off, and reports the impression. The loader keeps the ad; dressed_ and
 * dressedAt_ only remember which load the card was last dressed for. Without a loader the card
 * stays hidden.
 */
#include "services/NativeOverlay.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "services/AdWidgets.h"
#include "services/ads/HouseExchange.h"
#include "ui/UIManager.h"

namespace services {
namespace {

using widgets::Box;
using widgets::Label;

constexpr glm::vec2 kCardSize{280, 160};

}  // namespace

ads::NativeSettings NativeOverlay::Checked(ads::NativeSettings s) {
  // An enabled overlay with 0 s gets 10 s and one with 30 s keeps it. A disabled one passes
  // through unchanged and without a warning.
  if (s.enabled && s.timeDestroy < kMinNativeSeconds) {
    engine::log::Warn("ads: native overlay TimeDestroy {} s is below {} s; {} s is used", s.timeDestroy,
                      kMinNativeSeconds, kMinNativeSeconds);
    s.timeDestroy = kMinNativeSeconds;
  }
  return s;
}

void NativeOverlay::OnCreate() { Build(); }

// The template: a black card, white texts, the call to action white on green.
void NativeOverlay::Build() {
  engine::Scene& s = *gameObject()->scene();
  auto* canvas = s.CreateObject("NativeCanvas", gameObject());
  canvas->AddComponent<engine::ui::Canvas>()->sortOrder = kNativeCanvasOrder;
  canvas->AddComponent<engine::ui::RectWidget>();
  // The x offset is to the card's centre: 20 + 280 / 2 = 160 leaves a margin of 20 at the left
  // edge.
  card_ = Box(s, "NativeOverlay", canvas, {0.f, 0.5f}, {20 + kCardSize.x / 2, -5}, kCardSize);
  card_->AddComponent<engine::ui::Image>()->color = {0.f, 0.f, 0.f, 1.f};
  picture_ = Box(s, "NativePicture", card_, {0.f, 0.5f}, {64, 0}, {112, 112})->AddComponent<engine::ui::Image>();
  picture_->raycastTarget = false;
  title_ = Label(Box(s, "NativeTitle", card_, {1.f, 0.f}, {-76, 62}, {132, 72}), 17, glm::vec4(1.f));
  body_ = Label(Box(s, "NativeBody", card_, {1.f, 0.f}, {-76, 108}, {132, 20}), 14, {0.85f, 0.85f, 0.85f, 1.f});
  auto* cta = Box(s, "NativeAction", card_, {1.f, 1.f}, {-74, -22}, {132, 32});
  auto* ctaImg = cta->AddComponent<engine::ui::Image>();
  ctaImg->color = {0.f, 1.f, 0.f, 1.f};
  ctaImg->raycastTarget = false;
  Label(cta, 18, glm::vec4(1.f), "PLAY NOW")->outlineWidth = 1.5f;
  widgets::AdMark(s, card_, {1.f, 0.f}, {-17, 11}, {34, 22});
  card_->SetActive(false);
}

// Needs OnCreate to have run, as title_ is null before it.
const std::string& NativeOverlay::title() const { return title_->text; }

void NativeOverlay::Dress(const ads::Ad& ad) {
  const ads::HouseCreative* c = exchange ? exchange->CreativeForUrl(ad.creative.imageUrl) : nullptr;
  if (!c) engine::log::Warn("ads: no picture for the native overlay '{}' from {}", ad.creative.imageUrl, ad.network);
  title_->text = ad.creative.title;
  body_->text = "Sponsored";
  picture_->texture = c ? widgets::CreativePicture(*c, 112, 112) : std::string();
  picture_->color = c ? glm::vec4(1.f) : glm::vec4(0.2f, 0.2f, 0.24f, 1.f);
}

// A modal panel of any loaded scene, or no game HUD at all (a boot screen), keeps it away.
bool NativeOverlay::Covered() const {
  return concealed_ || !game::UIManager::instance || widgets::AnyDialogShown(runtime());
}

// Late, after the frame's clicks have opened or closed the panels.
void NativeOverlay::LateUpdate() {
  const double now = time().time;
  // Runs even while covered; only the checks for a load or a replacement below wait until the card
  // may be seen.
  if (loader) loader->Update(now);
  const bool covered = Covered();
  if (loader && !covered) {
    loader->Check(now);
    // visible_ still holds the last frame's state here. dressedAt_ is still the old ad's load
    // time, so an ad loaded at 100 and replaced at 130 logs 30 s.
    if (visible_ && loader->ReplaceIfOld(now)) engine::log::Info("ads: the native overlay is replaced after {} s", now - dressedAt_);
  }
  const ads::Ad* ad = loader ? loader->ad() : nullptr;
  // The address alone is not enough, since a reload can put a new ad in the same place; the load
  // time tells them apart. Clearing seen_ gives the new ad its own impression.
  if (ad && (ad != dressed_ || loader->loadedAt() != dressedAt_)) {
    dressed_ = ad;
    dressedAt_ = loader->loadedAt();
    seen_ = false;
    Dress(*ad);
  }
  if (!ad) dressed_ = nullptr;
  const bool on = ad && !covered;
  // Acts only on a change, so the card is switched and the log written once per transition and not
  // every frame.
  if (on != visible_) {
    visible_ = on;
    card_->SetActive(on);
    if (on) engine::log::Info("Showing Native Overlay ad.");
    else if (ad) engine::log::Info("Hiding Native Overlay ad.");
  }
  if (on && !seen_) {
    seen_ = true;
    ++impressions_;
    // Both notices wait for the first sight of the card, so an ad that is loaded but never seen
    // sends neither from here.
    ad->Notify(ads::Notice::Win);
    ad->Notify(ads::Notice::Billing);
    if (onImpression) onImpression(*ad);
  }
}

}  // namespace services
