/*
 * Slides two panel parts between their home offsets and a displaced position. Each part's `shown`
 * fraction is the one value the tweens change, and Place turns it into offsets. The public calls
 * record the wanted state, then Slide replaces the running tween with one that starts from the
 * current fraction.
 */
#include "ui/PanelEvent.h"

#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"

#include <cmath>

namespace game {

void PanelEvent::OnCreate() {
  Take(main_, panelMain, mainSlide);
  Take(add_, panelAdd, addSlide);
}

// Must run while the part sits at its home place, because the offsets read here become the base of
// every later Place.
void PanelEvent::Take(Part& p, engine::GameObject* obj, glm::vec2 slide) {
  p.obj = obj;
  p.slide = slide;
  if (auto* r = obj ? obj->GetComponent<engine::ui::RectWidget>() : nullptr) {
    p.homeMin = r->offsetMin;
    p.homeMax = r->offsetMax;
  }
  p.shown = obj && obj->activeSelf() ? 1.f : 0.f;
}

void PanelEvent::Place(Part& p) {
  auto* r = p.obj ? p.obj->GetComponent<engine::ui::RectWidget>() : nullptr;
  if (!r) return;
  // With a slide of (200, 0) and `shown` at 0.25, the part stands 200 * 0.75 = 150 pixels off its
  // place.
  glm::vec2 off = p.slide * (1.f - p.shown);
  r->offsetMin = p.homeMin + off;
  r->offsetMax = p.homeMax + off;
}

void PanelEvent::Slide(Part& p, bool on) {
  if (!p.obj) return;
  auto& tweens = engine::tween::Tweens();
  tweens.Kill(p.tween);
  // Activated before the test below, so only a hide can find the part inactive.
  if (on) p.obj->SetActive(true);
  if (!p.obj->activeSelf()) {  // already out of sight: nothing to slide
    p.shown = 0;
    Place(p);
    return;
  }
  const float end = on ? 1.f : 0.f;
  if (duration <= 0 || p.shown == end) {
    p.shown = end;
    Place(p);
    if (!on) p.obj->SetActive(false);
    return;
  }
  Place(p);  // from where it is now: off its place for a part that was out of sight
  Part* part = &p;
  // The time shrinks with the distance left: showing from 0.4 with a duration of 0.3 s takes 0.3 *
  // 0.6 = 0.18 s.
  p.tween = tweens
                .To([part] { return part->shown; },
                    [part](float v) {
                      part->shown = v;
                      Place(*part);
                    },
                    end, duration * std::abs(end - p.shown))
                .SetEase(on ? engine::tween::Ease::OutQuad : engine::tween::Ease::InQuad)
                .SetOwner(p.obj->id())
                .OnComplete([part, on] {
                  if (!on && part->obj) part->obj->SetActive(false);
                });
}

void PanelEvent::ShowMain() {
  // Taken again only when the link points to another object; a fresh reading in mid-slide would
  // make the displaced offsets the new home.
  if (main_.obj != panelMain) Take(main_, panelMain, mainSlide);
  if (add_.obj != panelAdd) Take(add_, panelAdd, addSlide);
  mainOn_ = true;
  Slide(main_, true);
  // The add-on waits for its own call: a fresh countdown does not offer the extra time yet.
  addOn_ = false;
  if (add_.obj) {
    // The old slide is killed first, or it would go on changing `shown` after the reset.
    engine::tween::Tweens().Kill(add_.tween);
    add_.shown = 0;
    Place(add_);
    add_.obj->SetActive(false);
  }
}

void PanelEvent::HideMain() {
  if (main_.obj != panelMain) Take(main_, panelMain, mainSlide);
  mainOn_ = false;
  Slide(main_, false);
  if (panelAdd) HideAdd();
}

void PanelEvent::ShowAdd() {
  if (add_.obj != panelAdd) Take(add_, panelAdd, addSlide);
  addOn_ = true;
  Slide(add_, true);
}

void PanelEvent::HideAdd() {
  if (add_.obj != panelAdd) Take(add_, panelAdd, addSlide);
  addOn_ = false;
  Slide(add_, false);
}

}  // namespace game
