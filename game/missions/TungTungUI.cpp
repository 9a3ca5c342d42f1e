/*
 * Switches the catch and tutorial popups on and off and runs the red flash as a tween on the
 * mask's alpha. Catch starts the flash, EndCatch hides the mask and brings up the revive popup,
 * and OffAll clears whatever is showing.
 */
#include "game/missions/TungTungUI.h"

#include "engine/tween/TweenSystem.h"

namespace game {
namespace {

void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

void TungTungUI::Tut() { Show(popupTut, true); }
void TungTungUI::HideTut() { Show(popupTut, false); }

void TungTungUI::Catch() {
  if (!redMask) return;
  engine::GameObject* mask = redMask->gameObject();
  mask->SetActive(true);
  redMask->color.a = 0.f;
  auto& tweens = engine::tween::Tweens();
  // The old flash must go before the new one starts, or both would write the mask's alpha.
  tweens.Kill(flash_);
  engine::ui::Image* img = redMask;
  auto get = [img] { return img->color.a; };
  auto set = [img](float a) { img->color.a = a; };
  flash_ = tweens.CreateSequence()
               .Append(tweens.To(get, set, 1.f, kFadeIn))
               .Append(tweens.To(get, set, 0.f, kFadeOut))
               .SetOwner(mask->id());
}

void TungTungUI::EndCatch() {
  if (redMask) redMask->gameObject()->SetActive(false);
  Show(popupRevive, true);
}

void TungTungUI::End() { Show(popupEnd, true); }

void TungTungUI::OffAll() {
  Show(popupRevive, false);
  Show(popupEnd, false);
  Show(popupTut, false);
  if (redMask) redMask->gameObject()->SetActive(false);
}

}  // namespace game
