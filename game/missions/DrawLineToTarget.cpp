/*
 * Keeps a two-point line running from the player to the target's ground spot and switches its
 * object on and off.
 */
#include "game/missions/DrawLineToTarget.h"

#include "engine/core/GameObject.h"

namespace game {

void DrawLineToTarget::Start() {
  if (line) line->points.assign(2, glm::vec3(0.f));
}

void DrawLineToTarget::LateUpdate() { Refresh(); }

void DrawLineToTarget::Refresh() {
  if (!line || !player || !target) return;
  // The two writes below index the points directly, so the count is restored first.
  if (line->points.size() != 2) line->points.assign(2, glm::vec3(0.f));
  line->useWorldSpace = true;
  const glm::vec3 to = target->position();
  line->points[0] = player->position();
  line->points[1] = glm::vec3(to.x, offset, to.z);
}

void DrawLineToTarget::Show(bool on) {
  if (!line) return;
  if (on) Refresh();
  line->gameObject()->SetActive(on);
}

void DrawLineToTarget::Clear() {
  target = nullptr;
  Show(false);
}

}  // namespace game
