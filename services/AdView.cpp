/*
 * Shows one ad at a time over the game and reports its course through a callback. Build makes the
 * widgets once, hidden; Present fills them, stops scaled time and sends Impression; Update counts
 * real time, sends Reward when a rewarded ad has run its length, and may close it. Every way of
 * closing goes through Close, which undoes what Present took and sends Closed. An ad that cannot
 * be shown gets Failed at once.
 */
#include "services/AdView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/PixelImages.h"
#include "engine/ui/Ui.h"
#include "services/ads/HouseExchange.h"

#include <cmath>
#include <utility>

namespace services {
namespace {

using engine::ui::RectWidget;

constexpr int kPictureW = 640, kPictureH = 360;
// One slot reused by each such ad: Present fills it and Close drops it.
constexpr const char* kShownPicture = "ad:shown";  // the picture of an ad over HTTP, while it shows

// `centre` is an offset from the anchor point, so a box anchored at a far edge needs a negative
// one to lie inside its parent.
engine::GameObject* Box(engine::Scene& s, const char* name, engine::GameObject* parent, glm::vec2 anchor,
                        glm::vec2 centre, glm::vec2 size) {
  auto* o = s.CreateObject(name, parent);
  o->AddComponent<RectWidget>()->SetBox(anchor, centre, size);
  return o;
}

engine::ui::Text* Label(engine::GameObject* o, float size, glm::vec4 colour, const std::string& text = "") {
  auto* t = o->AddComponent<engine::ui::Text>();
  t->fontSize = size;
  t->color = colour;
  t->text = text;
  t->wrap = true;
  t->outlineWidth = 1.5f;
  return t;
}

}  // namespace

void AdView::OnCreate() { Build(); }

void AdView::Build() {
  engine::Scene& s = *gameObject()->scene();
  auto* canvasObj = s.CreateObject("AdCanvas", gameObject());
  canvasObj->AddComponent<engine::ui::Canvas>()->sortOrder = kAdCanvasOrder;
  canvasObj->AddComponent<RectWidget>();
  // The cover: the whole screen, dark, and it takes every touch meant for the game below.
  root_ = s.CreateObject("AdScreen", canvasObj);
  root_->AddComponent<RectWidget>();
  root_->AddComponent<engine::ui::Image>()->color = {0.02f, 0.02f, 0.03f, 0.97f};
  auto* pic = Box(s, "AdPicture", root_, {0.5f, 0.5f}, {0, -20}, {960, 540});
  picture_ = pic->AddComponent<engine::ui::Image>();
  // Touches pass the picture by and land on the cover.
  picture_->raycastTarget = false;
  title_ = Label(Box(s, "AdTitle", root_, {0.5f, 0.5f}, {0, -40}, {880, 120}), 48, glm::vec4(1.f));
  auto* mark = Box(s, "AdMark", root_, {0.f, 0.f}, {60, 36}, {80, 44});
  mark->AddComponent<engine::ui::Image>()->color = {0.95f, 0.78f, 0.2f, 1.f};
  Label(mark, 28, {0.1f, 0.08f, 0.02f, 1.f}, "Ad")->outlineWidth = 0;
  countdown_ = Label(Box(s, "AdCountdown", root_, {0.5f, 0.f}, {0, 36}, {600, 48}), 30, glm::vec4(1.f));
  rule_ = Label(Box(s, "AdRule", root_, {0.5f, 1.f}, {0, -40}, {1100, 48}), 28, {1.f, 0.9f, 0.6f, 1.f});
  closeButton_ = Box(s, "adCloseButton", root_, {1.f, 0.f}, {-52, 44}, {72, 72});
  closeButton_->AddComponent<engine::ui::Image>()->color = {0.15f, 0.15f, 0.17f, 0.95f};
  // Capturing `this` suits the button's life, as the canvas is a child of this view's own object.
  closeButton_->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { Close(); });
  auto* x = Box(s, "adCloseLabel", closeButton_, {0.5f, 0.5f}, {0, 0}, {72, 72});
  Label(x, 44, glm::vec4(1.f), "X");
  root_->SetActive(false);
}

void AdView::Present(const ads::Ad& ad, std::function<void(ads::DisplayEvent)> events) {
  if (ad.format == ads::AdFormat::Banner) {
    engine::log::Warn("ads: banners have no place on screen yet; the banner is not shown");
    events(ads::DisplayEvent::Failed);
    return;
  }
  // The refusal goes to the new ad's own callback; events_ still belongs to the ad on screen and
  // must not be overwritten.
  if (showing_ || !root_) {
    engine::log::Error("ads: a {} ad came while the screen {}", ads::FormatName(ad.format),
                       root_ ? "shows another" : "has no ad view");
    events(ads::DisplayEvent::Failed);
    return;
  }
  events_ = std::move(events);
  rewarded_ = ad.format == ads::AdFormat::Rewarded;
  duration_ = rewarded_ ? kRewardedAdSeconds : kInterstitialAdSeconds;
  elapsed_ = 0;
  earned_ = false;
  showing_ = true;
  const ads::HouseCreative* c = exchange ? exchange->CreativeForUrl(ad.creative.imageUrl) : nullptr;
  // The ad's decoded picture comes first, then a house creative drawn here, then the title alone.
  // If PutPixels refuses the pixels, the next choice is tried.
  if (const ads::Picture* p = ad.creative.picture.get();
      p && engine::ui::PutPixels(kShownPicture, p->w, p->h, p->rgba)) {
    picture_->texture = kShownPicture;
    picture_->color = glm::vec4(1.f);
    title_->text = ad.creative.title;
  } else if (c) {
    const std::string name = "ad:" + ad.creative.imageUrl;
    // A house picture is drawn once per image URL and found again under that name.
    if (!engine::ui::FindPixels(name))
      engine::ui::PutPixels(name, kPictureW, kPictureH, ads::RenderCreative(*c, kPictureW, kPictureH));
    picture_->texture = name;
    picture_->color = glm::vec4(1.f);
    title_->text = ad.creative.title.empty() ? c->title : ad.creative.title;
  } else {
    engine::log::Warn("ads: no picture for '{}' from {}; its title stands alone", ad.creative.imageUrl, ad.network);
    picture_->texture.clear();
    picture_->color = {0.2f, 0.2f, 0.24f, 1.f};
    title_->text = ad.creative.title.empty() ? "Ad" : ad.creative.title;
  }
  // The ad takes over the cover from the lead-in. With the flag cleared, a late SetLeadIn(false)
  // returns early and cannot hide the ad.
  leadIn_ = false;
  TakeBackKey(true);
  picture_->gameObject()->SetActive(true);
  // Saved before the zero is written. As a second ad is refused while one shows, the saved value
  // is the game's own scale.
  heldScale_ = runtime().time.timeScale;
  runtime().time.timeScale = 0;
  root_->SetActive(true);
  Refresh();
  engine::log::Info("ads: showing a {} ad of {} ({} s)", ads::FormatName(ad.format), ad.network, duration_);
  // Sent last, when the screen and all state are in place.
  events_(ads::DisplayEvent::Impression);
}

// Installs or clears the handler for the back key; without a current Input it does nothing.
void AdView::TakeBackKey(bool on) {
  auto* in = engine::input::Input::current();
  if (!in) return;
  if (on) {
    in->onBack = [this] {
      engine::log::Info("ads: Esc closes the ad");
      Close();
      return true;
    };
  } else {
    in->onBack = nullptr;
  }
}

void AdView::OnDestroy() {
  // The handler captures `this`, so it must not stay behind once the view is gone.
  if (showing_) TakeBackKey(false);
}

// Borrows the ad's cover with only the countdown text on it. Ignored while an ad shows; Present
// makes the picture visible again.
void AdView::SetLeadIn(bool on) {
  if (showing_ || on == leadIn_ || !root_) return;
  leadIn_ = on;
  root_->SetActive(on);
  if (!on) return;
  picture_->gameObject()->SetActive(false);
  title_->text.clear();
  countdown_->text = "The ad starts in a moment";
  rule_->text.clear();
  closeButton_->SetActive(false);
}

double AdView::remaining() const { return showing_ ? std::max(0.0, duration_ - elapsed_) : 0; }

// Governs the X button and the Enter key: a rewarded ad offers it from the first moment, an
// interstitial only at 5 s. Close does not check it, so Esc works earlier.
bool AdView::closeOffered() const { return showing_ && (rewarded_ || elapsed_ >= duration_); }

void AdView::Update() {
  if (!showing_) return;
  // Unscaled time, since Present has set the scale to 0 and scaled time would stand still.
  elapsed_ += time().unscaledDeltaTime;
  if (rewarded_ && !earned_ && elapsed_ >= duration_) {
    // Set before the event so the reward is sent once. This step also precedes both closes below,
    // so Reward comes before Closed even in the same frame.
    earned_ = true;
    events_(ads::DisplayEvent::Reward);
  }
  if (auto* in = engine::input::Input::current();
      in && closeOffered() && elapsed_ >= duration_ && in->GetKeyDown(engine::input::Key::Return))
    return Close();
  if (autoClose && elapsed_ >= duration_) return Close();
  Refresh();
}

void AdView::Refresh() {
  // Rounded up, so 4.2 s left reads 5 and the text does not show 0 while time remains.
  const int left = static_cast<int>(std::ceil(remaining()));
  const bool ended = elapsed_ >= duration_;
  countdown_->text = ended ? "" : (rewarded_ ? "Reward in " : "Closes in ") + std::to_string(left) + " s";
  rule_->text = !rewarded_ ? (ended ? "Tap X or press Enter to go back" : "")
                : ended    ? "Reward earned. Tap X or press Enter to go back"
                           : "Closing early gives no reward";
  closeButton_->SetActive(closeOffered());
}

void AdView::Close() {
  // A repeated call does nothing, so each ad gets one Closed.
  if (!showing_) return;
  if (rewarded_ && !earned_) engine::log::Info("ads: the rewarded ad was closed {:.1f} s early; no reward", remaining());
  showing_ = false;
  TakeBackKey(false);
  engine::ui::DropPixels(kShownPicture);
  root_->SetActive(false);
  runtime().time.timeScale = heldScale_;
  // Moved out and cleared before the call, with showing_ already false and the time scale
  // restored: the handler may present the next ad at once, which stores its own callback in
  // events_.
  auto events = std::move(events_);
  events_ = nullptr;
  events(ads::DisplayEvent::Closed);
}

}  // namespace services
