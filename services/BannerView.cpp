/*
 * Builds the banner's widgets once, then puts each ad it is given on them as text, colours and
 * pictures. Present, Hide and Collapse change state flags, and Apply turns the flags into active
 * or inactive objects and reports the impression. LateUpdate runs Apply again each frame, which is
 * how a change made by SetConcealed reaches the screen. Whoever called Present hears what happens
 * through the one stored callback. The widgets exist only after OnCreate, and Present refuses an
 * ad without them.
 */
#include "services/BannerView.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Ui.h"
#include "services/AdWidgets.h"
#include "services/ads/HouseExchange.h"

#include <utility>

namespace services {
namespace {

using widgets::Box;
using widgets::Label;

constexpr glm::vec4 kNoPicture{0.2f, 0.2f, 0.24f, 1.f};

}  // namespace

void BannerView::OnCreate() { Build(); }

void BannerView::Build() {
  engine::Scene& s = *gameObject()->scene();
  canvas_ = s.CreateObject("BannerCanvas", gameObject());
  canvas_->AddComponent<engine::ui::Canvas>()->sortOrder = kBannerCanvasOrder;
  canvas_->AddComponent<engine::ui::RectWidget>();
  strip_ = Box(s, "AdBanner", canvas_, {0.5f, 1.f}, {0, -kBannerHeight / 2}, {kBannerWidth, kBannerHeight});
  back_ = strip_->AddComponent<engine::ui::Image>();  // takes the touches on the strip
  auto* thumb = Box(s, "AdBannerPicture", strip_, {0.f, 0.5f}, {50, 0}, {88, 88});
  thumb_ = thumb->AddComponent<engine::ui::Image>();
  // Off here and on the action box, so a touch over either one falls to back_ behind it.
  thumb_->raycastTarget = false;
  title_ = Label(Box(s, "AdBannerTitle", strip_, {0.5f, 0.5f}, {-10, 0}, {400, 88}), 26, glm::vec4(1.f));
  title_->outlineWidth = 1.f;
  auto* cta = Box(s, "AdBannerAction", strip_, {1.f, 0.5f}, {-62, 0}, {108, 56});
  cta_ = cta->AddComponent<engine::ui::Image>();
  cta_->raycastTarget = false;
  ctaText_ = Label(cta, 24, glm::vec4(1.f), "OPEN");
  widgets::AdMark(s, strip_, {0.f, 0.f}, {19, 12}, {38, 24});

  // The expanded part of a collapsible banner: the big picture over the strip, and its control.
  large_ = Box(s, "AdBannerLarge", strip_, {0.5f, 0.f}, {0, -(kBannerExpandedHeight - kBannerHeight) / 2},
               {kBannerWidth, kBannerExpandedHeight - kBannerHeight});
  // The panel is 260 - 100 = 160 high and centred 80 above the strip's top edge, so its lower edge
  // meets the strip.
  picture_ = large_->AddComponent<engine::ui::Image>();
  auto* collapse = Box(s, "adBannerCollapse", large_, {1.f, 0.f}, {-30, 30}, {52, 52});
  collapse->AddComponent<engine::ui::Image>()->color = {0.1f, 0.1f, 0.12f, 0.9f};
  collapse->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { Collapse(); });
  Label(Box(s, "adBannerCollapseLabel", collapse, {0.5f, 0.5f}, {0, 0}, {52, 52}), 30, glm::vec4(1.f), "v");
  // Both start hidden until Apply turns them on. The panel is a child of the strip, so hiding the
  // strip takes it away too.
  large_->SetActive(false);
  strip_->SetActive(false);
}

void BannerView::Present(const ads::Ad& ad, std::function<void(ads::DisplayEvent)> events) {
  if (!strip_) {
    engine::log::Error("ads: the banner view was never built; the banner is not shown");
    events(ads::DisplayEvent::Failed);
    return;
  }
  if (shown_ && events_) events_(ads::DisplayEvent::Closed);  // a new ad ends the one before it
  events_ = std::move(events);
  unit_ = ad.unit;
  shown_ = true;
  seen_ = false;
  expanded_ = ad.collapsible;
  expandedFor_ = 0;
  Dress(ad);
  engine::log::Info("ads: banner of {} ({}){}", ad.network, ad.unit, ad.collapsible ? ", collapsible: opens large" : "");
  // Last, because it can call events_ at once: an ad that is not concealed gets its Impression
  // before Present returns, while a concealed one waits for a later LateUpdate.
  Apply();
}

void BannerView::Dress(const ads::Ad& ad) {
  const ads::HouseCreative* c = exchange ? exchange->CreativeForUrl(ad.creative.imageUrl) : nullptr;
  if (!c) engine::log::Warn("ads: no picture for the banner '{}' from {}; its title stands alone", ad.creative.imageUrl, ad.network);
  // The ad's own title wins, then the house creative's, then the plain word. The colours and
  // pictures below likewise fall back to fixed ones when the lookup found no creative.
  title_->text = !ad.creative.title.empty() ? ad.creative.title : c ? c->title : "Ad";
  back_->color = c ? widgets::Colour(c->background, 0.97f) : glm::vec4(0.1f, 0.1f, 0.12f, 0.97f);
  title_->color = c ? widgets::Colour(c->text) : glm::vec4(1.f);
  cta_->color = c ? widgets::Colour(c->accent) : glm::vec4(0.2f, 0.6f, 0.3f, 1.f);
  thumb_->texture = c ? widgets::CreativePicture(*c, 88, 88) : std::string();
  thumb_->color = c ? glm::vec4(1.f) : kNoPicture;
  picture_->texture = c ? widgets::CreativePicture(*c, 640, 160) : std::string();
  picture_->color = c ? glm::vec4(1.f) : kNoPicture;
}

void BannerView::Hide() {
  if (!shown_) return;
  shown_ = false;
  expanded_ = false;
  engine::log::Info("ads: banner hidden");
  Apply();
  // The callback is taken out of events_ before it runs, so Closed is sent once and a Present made
  // from inside it can store its own callback without losing it.
  auto events = std::exchange(events_, nullptr);
  if (events) events(ads::DisplayEvent::Closed);
}

// Tests the raw flag and not expanded(), so a concealed banner can be collapsed as well and then
// comes back as the strip.
void BannerView::Collapse() {
  if (!expanded_) return;
  expanded_ = false;
  engine::log::Info("ads: the collapsible banner collapsed after {:.1f} s", expandedFor_);
  Apply();
}

// A dialog that opens needs the room the large panel takes: the banner collapses for it.
void BannerView::Update() {
  // A concealed banner does not use up its large time: after 4 s in sight and any time concealed,
  // 2 of the 6 seconds are left. The time is unscaled, so the game's time scale does not stretch
  // it.
  if (!expanded()) return;
  if ((expandedFor_ += time().unscaledDeltaTime) >= kBannerExpandedSeconds || widgets::AnyDialogShown(runtime())) Collapse();
}

void BannerView::Apply() {
  const bool on = visible();
  if (strip_->activeSelf() != on) strip_->SetActive(on);
  if (large_->activeSelf() != expanded()) large_->SetActive(expanded());
  // seen_ is set before the call, so an Apply reached from inside the callback cannot report the
  // same impression twice.
  if (on && !seen_ && events_) {
    seen_ = true;
    events_(ads::DisplayEvent::Impression);
  }
}

engine::ui::Rect BannerView::covers() const {
  engine::ui::Rect r = strip_->GetComponent<engine::ui::RectWidget>()->ScreenRect();
  // Screen y grows downwards, so the large panel only moves the top edge. At 1280x720 the strip
  // starts at 620 and the expanded banner at 460.
  if (expanded()) r.min.y = large_->GetComponent<engine::ui::RectWidget>()->ScreenRect().min.y;
  return r;
}

// After the frame's clicks and the ad layer's Update: the strip follows what the banner is, and
// every canvas drawn under it keeps what it covers clear, the large panel of a collapsible one
// too (set each frame, so a scene loaded since gets it as well).
void BannerView::LateUpdate() {
  Apply();
  // Stays at its default while the banner is out of sight, and writing that to the canvases
  // replaces the strip they kept clear before.
  engine::ui::Canvas::Strip clear;
  if (visible()) clear = {covers().min.x, covers().max.x, covers().size().y};
  const int own = canvas_->GetComponent<engine::ui::Canvas>()->sortOrder;
  engine::Runtime& rt = runtime();
  for (engine::Scene* s : {&rt.persistentScene(), rt.activeScene()}) {
    if (!s) continue;
    s->Each<engine::ui::Canvas>([&](engine::ui::Canvas* c) {
      // Strictly below: a canvas at order 890 makes room, one at 900 or above is left alone.
      if (c->sortOrder < own) c->keepClear = clear;
    });
  }
}

}  // namespace services
