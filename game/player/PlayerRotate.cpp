// The mission chain's turn of the view towards a place: the camera pitches quickly, the body
// yaws slowly, and only when the body arrives do walking and the free look come back.
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "engine/tween/TweenSystem.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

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
  glm::vec2 s = crosshairUI ? crosshairUI->ScreenRect().center() : mainCam->pixelSize * 0.5f;
  engine::render::Ray ray = mainCam->ScreenPointToRay(s);
  glm::vec3 d = pos - cam->position();
  bool apart = glm::length(d) > 1e-5f;
  d = apart ? glm::normalize(d) : glm::vec3(0.f);
  glm::quat w = apart ? glm::rotation(glm::normalize(ray.direction), d) * cam->rotation() : cam->rotation();
  glm::vec3 flat{d.x, 0.f, d.z};
  // Objects face +z; glm's look-at faces -z, hence the turned vector. Straight up or down: the
  // body keeps its yaw.
  glm::quat y = glm::dot(flat, flat) < 1e-6f ? body->rotation() : glm::quatLookAt(-glm::normalize(flat), glm::vec3(0, 1, 0));
  glm::quat l = cam->parent() ? glm::inverse(y) * w : w;
  float pitch = glm::degrees(glm::eulerAngles(l).x);
  pitch = std::fmod(pitch + 360.f, 360.f);
  killTween = tweens
                  .Rotate([cam] { return cam->localRotation; }, [cam](glm::quat q) { cam->localRotation = q; },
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
