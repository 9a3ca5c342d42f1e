#pragma once
// The rating prompt of the gameplay HUD: five stars, a submit button and a "later" button. It
// opens modal (the clock stops, the crosshair and native-ad views hide) and every way out
// restarts the clock and shows them again, so a player is never left on a frozen screen.
//
// Submitting marks the game as rated ("Rated" in the preference store) whatever the number of
// stars, then hands over to the outside store review (the `review` link); with none linked
// the completion runs at once. Closing leaves "Rated"
// unset, so the prompt comes back at the next gameplay start.
//
// The component sits on the pop-up's own object; the scene owns the star images and binds the
// buttons (OnClickStar, Submit, CloseRate). Null links fall back to the scene's UIManager and
// AudioControl when those exist, and are skipped otherwise.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/Links.h"

#include <functional>
#include <vector>

namespace game {

class PopupRate : public engine::Component {
 public:
  static constexpr int kStars = 5;

  std::vector<engine::GameObject*> stars;  // scene: the filled star images, first to last
  int index = kStars - 1;                  // the chosen star, 0-based

  // Links (see game/Links.h) and hooks.
  engine::Link<IHudAds> hud{this, "hud"};
  engine::Link<ISoundFx> sound{this, "sound"};
  std::function<void(float multiplier)> setClock;  // stops (0) and restarts (1) the game clock
  engine::Link<IStoreReview> review{this, "review", engine::LinkNeed::Optional};

  void Pop();
  void OnClickStar(int j);
  void Submit();
  void Rate();
  void CloseRate();
  bool isOpen() const { return gameObject()->activeSelf(); }

 private:
  IHudAds* Hud() const;
  void SetClock(float m) const;
  void ShowStars() const;
};

}  // namespace game
