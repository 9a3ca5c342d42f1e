#include "game/prison/Doors.h"

#include "engine/tween/TweenSystem.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

void SlideDoor::Start() {
  isOpen = false;
  if (door) door->SetLocalPosition({startX, door->localPosition().y, door->localPosition().z});
}

void SlideDoor::SlideTo(float to) {
  if (!door) return;
  auto& tweens = engine::tween::Tweens();
  tweens.Kill(tween_);
  engine::Transform* d = door;
  tween_ = tweens.To([d] { return d->localPosition().x; }, [d](float v) { d->SetLocalPosition({v, d->localPosition().y, d->localPosition().z}); }, to, 1.f)
               .SetOwner(gameObject()->id());
}

void SlideDoor::Open() {
  if (isOpen) return;
  isOpen = true;
  SlideTo(x);
  if (onMove) onMove(true);
}

void SlideDoor::Close() {
  if (!isOpen) return;
  isOpen = false;
  SlideTo(startX);
  if (onMove) onMove(false);
}

void HingeDoor::TurnTo(float z) {
  if (!door) return;
  auto& tweens = engine::tween::Tweens();
  tweens.Kill(tween_);
  engine::Transform* d = door;
  // The angle itself is tweened, not the rotation: a quarter turn or a half turn back against
  // the wall both go the way they opened, where the shortest arc may go through the wall.
  tween_ = tweens
               .To([this] { return angle_; },
                   [this, d](float v) {
                     angle_ = v;
                     d->SetLocalRotation(glm::angleAxis(glm::radians(v), glm::vec3(0.f, 0.f, 1.f)));
                   },
                   z, 1.f)
               .SetOwner(gameObject()->id());
}

void HingeDoor::Open() {
  TurnTo(openAngle);
  if (onMove) onMove(true);
}
void HingeDoor::Close() {
  TurnTo(0.f);
  if (onMove) onMove(false);
}

}  // namespace game
