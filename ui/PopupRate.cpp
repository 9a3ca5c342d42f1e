#include "ui/PopupRate.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/Param.h"
#include "ui/UIManager.h"

namespace game {

IHudAds* PopupRate::Hud() const { return hud ? hud : UIManager::instance; }

void PopupRate::SetClock(float m) const {
  if (setClock) setClock(m);
}

void PopupRate::ShowStars() const {
  for (int i = 0; i < static_cast<int>(stars.size()); ++i)
    if (stars[i]) stars[i]->SetActive(i <= index);
}

void PopupRate::Pop() {
  if (auto* h = Hud()) h->HideAds();
  gameObject()->SetActive(true);
  gameObject()->transform().SetAsLastSibling();  // over the rest of the HUD
  SetClock(0);
  index = kStars - 1;
  ShowStars();
}

void PopupRate::OnClickStar(int j) {
  if (j < 0 || j >= kStars) {
    engine::log::Warn("rating: star {} does not exist; the choice stays at {}", j, index);
    return;
  }
  index = j;
  ShowStars();
}

void PopupRate::Submit() {
  if (sound) sound->PlayButton();
  Rate();
  SetClock(1);
}

void PopupRate::Rate() {
  engine::PrefStore& prefs = engine::Prefs();
  prefs.SetInt(Param::Rated, 1);
  prefs.Flush();  // asked once: a quit right after must not bring the prompt back
  // The review may end after the scene has gone: the completion checks that the pop-up still exists.
  engine::ObjectHandle self = gameObject()->handle();
  engine::Runtime* rt = &runtime();
  auto done = [this, self, rt] {
    if (engine::Runtime::current() != rt || !rt->Resolve(self)) return;
    SetClock(1);
    gameObject()->SetActive(false);
    if (auto* h = Hud()) h->UnHideAds();
  };
  if (!review) {
    engine::log::Info("rating: no store review on this platform");
    done();
    return;
  }
  review->RateAndReview(done);
}

void PopupRate::CloseRate() {
  if (auto* h = Hud()) h->UnHideAds();
  if (sound) sound->PlayButton();
  SetClock(1);
  gameObject()->SetActive(false);
}

}  // namespace game
