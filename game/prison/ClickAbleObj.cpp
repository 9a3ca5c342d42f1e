/*
 * Goes through the current touches, keeps those that have just begun and are not over the UI, and
 * tests them with a ray from the main camera. The distance check comes first, so an object out of
 * reach costs no raycast.
 */
#include "game/prison/ClickAbleObj.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

#include <glm/glm.hpp>

namespace game {

bool ClickAbleObj::Pressed(glm::vec2 screenPoint) const {
  auto* cam = engine::render::Camera::main;
  if (!cam) return false;
  engine::Transform* camT = cam->transform();
  if (glm::distance(camT->position(), transform()->position()) > dis) return false;
  engine::render::Ray ray = cam->ScreenPointToRay(screenPoint);
  // The check above measures to the object's origin, but its collider may lie farther along the
  // ray, hence 10 more metres: with dis at 5 the ray is 15 long.
  auto hit = engine::physics::Raycast(ray.origin, ray.direction, dis + 10.f, mask, engine::physics::QueryTriggers::Collide);
  for (engine::GameObject* o = hit ? hit->object : nullptr; o; o = o->parent())
    if (o == gameObject()) return true;
  return false;
}

void ClickAbleObj::Update() {
  auto* input = engine::input::Input::current();
  if (!input || !act) return;
  auto* events = engine::ui::EventSystem::current();
  for (const engine::input::Touch& t : input->touches()) {
    if (t.phase != engine::input::TouchPhase::Began) continue;
    if (events && events->IsPointerOverUI(t.fingerId)) continue;
    if (Pressed(t.position)) {
      act();
      return;  // one press, one act, however many fingers land on it together
    }
  }
}

}  // namespace game
