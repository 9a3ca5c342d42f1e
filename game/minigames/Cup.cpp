/*
 * Moves the visible cup between its raised and lowered poses with two tweens, one for position and
 * one for rotation, and passes a press on to the game as a guess. The tween handles are kept so
 * that a new move can replace the old one.
 */
#include "game/minigames/Cup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"
#include "game/minigames/GuessBallControl.h"

namespace game {

void Cup::MoveTo(engine::Transform* pose, std::function<void()> act) {
  auto& tweens = engine::tween::Tweens();
  // Killing the earlier pair first keeps two moves from writing to the same transform when Down
  // follows Up before the lift has ended. Without a cup or pose `act` still runs, so the caller's
  // next step is not lost.
  tweens.Kill(move_);
  tweens.Kill(turn_);
  if (!objCup || !pose) {
    engine::log::Warn("cups: {} has no cup or pose to move; it stays where it is", gameObject()->name);
    if (act) act();
    return;
  }
  // The poses are the cup's siblings under the root, so their local frame is the cup's.
  engine::Transform* t = objCup;
  const uint64_t owner = gameObject()->id();
  move_ = tweens.To([t] { return t->localPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); }, pose->localPosition(), timeAnim)
              .SetOwner(owner)
              .OnComplete([act] {
                if (act) act();
              });
  turn_ = tweens.Rotate([t] { return t->localRotation(); }, [t](glm::quat q) { t->SetLocalRotation(q); }, pose->localRotation(), timeAnim)
              .SetOwner(owner);
}

void Cup::Up(std::function<void()> act) { MoveTo(transUp, std::move(act)); }
void Cup::Down() { MoveTo(transDown, {}); }

void Cup::Enable() {
  if (col) col->SetEnabled(true);
}

void Cup::Disable() {
  if (col) col->SetEnabled(false);
}

void Cup::OnPressed() {
  if (!tappable()) return;
  if (!control) {
    engine::log::Error("cups: {} belongs to no game; the press is ignored", gameObject()->name);
    return;
  }
  control->Guess(isHasBall);
}

void Cup::FinishMoves() {
  auto& tweens = engine::tween::Tweens();
  tweens.Complete(move_);
  tweens.Complete(turn_);
}

}  // namespace game
