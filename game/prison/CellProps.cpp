/*
 * Turns the use of the cell props into mission reports and calls through their links and
 * callbacks, and places two moving visuals. Reports go through one helper that does nothing while
 * no MissionManager exists, and unset links or callbacks are skipped. The bed keeps its own hidden
 * state, which picks both its label and its next action.
 */
#include "game/prison/CellProps.h"

#include "game/missions/MissionManager.h"

#include <algorithm>
#include <cmath>
#include "engine/core/LinkTarget.h"

UC_LINK_TARGET(game::HideBed)

namespace game {
namespace {
void Tell(missionType t) {
  if (MissionManager::instance) MissionManager::instance->Check(t);
}
}  // namespace

void HideBed::On() {
  Interactable::On();
  Tell(missionType::drag_look);
}

std::string HideBed::UseLabel() const {
  std::string tool = digger ? digger->ToolName() : "tool";
  return (isHiding ? "take the " : "hide the ") + tool;
}

void HideBed::Interact() {
  if (sound) sound->PlayInteract();
  if (isHiding) {
    isHiding = false;
    if (digger) digger->UnHideTool();
  } else {
    Tell(missionType::hide_tools);
    Hide();
  }
}

// Shared by Interact, HideFirst and OnBuy; the last two come straight here, so they hide the tool
// without the sound or the hide_tools report.
void HideBed::Hide() {
  isHiding = true;
  if (digger) digger->HideTool(posHide);
}

void KnockDoor::Interact() {
  Tell(missionType::call_guard_back);
  Tell(missionType::knock_door);
  if (sound) sound->PlayCallGuard();
  if (callGuardCheck) callGuardCheck();
}

void Ladder::Interact() {
  Tell(missionType::interact_ladder);
  if (bustOutside) bustOutside();
}

void AngleLook::MoveObjectByAngle(float a) {
  if (!movingObject || !startPoint || !endPoint) return;
  // Pitch becomes a fraction of the way: -90 gives 0, 0 gives 0.5, 45 gives 0.75. The clamp keeps
  // the marker between the two points.
  float t = (std::clamp(a, -90.f, 90.f) + 90.f) / 180.f;
  glm::vec2 from = startPoint->ScreenRect().center(), to = endPoint->ScreenRect().center();
  glm::vec2 at = from + (to - from) * t;
  // Re-anchor the marker as a box of its size centred on that screen point.
  engine::ui::Rect r = movingObject->ScreenRect();
  engine::ui::Rect parent;
  if (auto* p = movingObject->gameObject()->parent())
    if (auto* pr = p->GetComponent<engine::ui::RectWidget>()) parent = pr->ScreenRect();
  const float k = movingObject->Scale();  // screen pixels to the offsets' reference pixels
  movingObject->SetBox({0, 0}, (at - parent.min) / k, r.size() / k);
}

void Rotate::Start() {
  angle = transform()->localEulerAngles();
  startPos = transform()->localPosition();
}

void Rotate::Update() {
  angle.y += rotateSpeed * time().deltaTime;
  transform()->SetEulerAngles({angle.x, angle.y, angle.z});
  // The bob is worked out from startPos instead of being added to the current position, so it
  // cannot drift over time.
  glm::vec3 p = startPos;
  p.z = startPos.z + floatAmplitude * std::sin(static_cast<float>(time().time) * floatFrequency);
  transform()->SetLocalPosition(p);
}

}  // namespace game
