// The mission chain's turn of the view towards a place: the camera pitches quickly, the body
// yaws slowly, and only when the body arrives do walking and the free look come back.
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "engine/tween/TweenSystem.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace game {

void PlayerDigger::RotateTo(glm::vec3 pos) {
  auto& tweens = engine::tween::Tweens();
  tweens.Kill(killTween);
  tweens.Kill(killTween2);
  if (!mainCam) return;
  if (camLook) camLook->isRotating = true;
  if (player) player->SetEnabled(false);

  engine::Transform* cam = mainCam->transform();
  engine::Transform* body = transform();
  glm::vec3 d = pos - cam->position();
  glm::vec3 flat{d.x, 0.f, d.z};
  // Objects face +z; glm's look-at faces -z, hence the turned vector. Straight up or down: the
  // body keeps its yaw.
  glm::quat y = glm::dot(flat, flat) < 1e-6f ? body->rotation() : glm::quatLookAt(-glm::normalize(flat), glm::vec3(0, 1, 0));
  // The camera's own pitch once the body faces the place (positive looks down, as the look's):
  // taken straight from the direction, so a steep place is faced as exactly as a level one.
  glm::quat q = cam->localRotation();  // a place at the eye itself keeps the present pitch
  float pitch = glm::length(d) > 1e-5f
                    ? glm::degrees(std::atan2(-d.y, glm::length(flat)))
                    : glm::degrees(std::atan2(2.f * (q.w * q.x + q.y * q.z), 1.f - 2.f * (q.x * q.x + q.y * q.y)));
  pitch = std::fmod(pitch + 360.f, 360.f);
  killTween = tweens
                  .Rotate([cam] { return cam->localRotation(); }, [cam](glm::quat q) { cam->SetLocalRotation(q); },
                          glm::vec3(pitch, 0.f, 0.f), 0.5f)
                  .SetEase(engine::tween::Ease::OutQuint)
                  .SetOwner(gameObject()->id());
  killTween2 = tweens
                   .Rotate([body] { return body->rotation(); }, [body](glm::quat q) { body->SetRotation(q); }, y, 2.f)
                   .SetEase(engine::tween::Ease::OutQuint)
                   .SetOwner(gameObject()->id())
                   .OnComplete([this] {
                     if (player) player->SetEnabled(true);
                     if (camLook) camLook->StartRoutine(camLook->DoEnable());
                   });
}

}  // namespace game
