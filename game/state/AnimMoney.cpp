#include "game/state/AnimMoney.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"

namespace game {

void AnimMoney::PlayAnim(float m, std::function<void()> a) {
  // Deactivating ends the running animation, so activating again starts it from the top.
  if (gameObject()->activeSelf()) gameObject()->SetActive(false);
  if (mText) mText->text = "+" + engine::fmt2::General(m);
  act = std::move(a);
  gameObject()->SetActive(true);
}

void AnimMoney::OnEnable() {
  // The animation's last frame calls OnDone. It runs on unscaled time: a paused game (a dialog
  // open) still finishes showing what was earned.
  Invoke([this] { OnDone(); }, duration, true);
}

void AnimMoney::OnDone() {
  if (act) {
    auto a = std::move(act);
    act = nullptr;
    a();
  }
  gameObject()->SetActive(false);
}

}  // namespace game
