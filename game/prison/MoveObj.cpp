/*
 * Slides an object between its starting place and movePos, with an optional turn, and remembers in
 * the preferences which end it is at. Interact picks the direction from isOpen, and both
 * directions share MoveTo. While isMoving is set, Open and Close return at once, so a move is
 * neither reversed nor restarted midway.
 */
#include "game/prison/MoveObj.h"

#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/missions/MissionManager.h"
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::MoveObj)

namespace game {

void MoveObj::Init() {
  isMoving = isOpen = false;
  // The closed pose is recorded before a saved open state is applied; otherwise Close would have
  // no way back. A saved 1 puts the object at movePos at once, without a tween.
  startPos = transform()->position();
  startYaw = transform()->eulerAngles().y;
  if (engine::Prefs().GetInt(kOpenKey, 0) != 1) return;
  transform()->SetPosition(movePos);
  transform()->SetEulerAngles({0, startYaw + moveTurn, 0});
  isOpen = true;
}

void MoveObj::Interact() {
  if (sound) sound->PlayInteract();
  if (isOpen)
    Close();
  else
    Open();
}

void MoveObj::MoveTo(glm::vec3 to, float yaw, bool openAtEnd) {
  isMoving = true;
  engine::Transform* t = transform();
  auto& tweens = engine::tween::Tweens();
  if (moveTurn != 0) {
    float from = t->eulerAngles().y;
    tweens.Value(from, yaw, moveDuration, [t](float y) { t->SetEulerAngles({0, y, 0}); }).SetOwner(gameObject()->id());
  }
  // The position tween runs even when there is no turn, so its completion is what ends the move.
  // Until then isOpen keeps its old value.
  tweens.To([t] { return t->position(); }, [t](glm::vec3 v) { t->SetPosition(v); }, to, moveDuration)
      .SetOwner(gameObject()->id())
      .OnComplete([this, openAtEnd] {
        isMoving = false;
        isOpen = openAtEnd;
      });
}

void MoveObj::Open() {
  if (isMoving) return;
  if (auto* m = MissionManager::instance) {
    m->Check(missionType::box_check_open);
    m->Check(missionType::move_bed);
  }
  // Saved as the move starts, so the stored state already names the end the object is heading for.
  engine::Prefs().SetInt(kOpenKey, 1);
  MoveTo(movePos, startYaw + moveTurn, true);
}

void MoveObj::Close() {
  if (isMoving) return;
  if (auto* m = MissionManager::instance) m->Check(missionType::box_check_close);
  engine::Prefs().SetInt(kOpenKey, 0);
  MoveTo(startPos, startYaw, false);
}

}  // namespace game
