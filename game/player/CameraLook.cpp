#include "game/player/CameraLook.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/missions/MissionManager.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace game {

using engine::input::Touch;
using engine::input::TouchPhase;

namespace {
// Yaw of a rotation about +Y, degrees; unlike a generic Euler split it never reads a half turn
// as 180 about X and Z.
float YawOf(const glm::quat& b) {
  return glm::degrees(std::atan2(2.f * (b.w * b.y + b.x * b.z), 1.f - 2.f * (b.y * b.y + b.z * b.z)));
}
}  // namespace

void CameraLook::Start() {
  if (!m_CameraTransform) engine::log::Error("Can't find any main camera in scene!\n(Set your camera tag as MainCamera)");
  if (!engine::ui::EventSystem::current()) engine::log::Error("Scene has no Event System!");
  OnChangeSettings();
  distance = holdTime = dragSumDistance = dragSumTime = 0;
  // Start from the pose the scene gave the body and the camera.
  targetHorizontalRot = currentHorizontalRot = YawOf(transform()->localRotation());
}

void CameraLook::OnChangeSettings() {
  invertX = m_InvertX ? -1.f : 1.f;
  invertY = m_InvertY ? -1.f : 1.f;
  auto id = [](const Touch& t) { return std::to_string(t.fingerId); };
  switch (m_TouchDetectMode) {
    case TouchDetectMode::FirstTouch:
      m_IsTouchAvailable = [this, id](const Touch& t) {
        return !m_AvailableTouchesId.empty() && m_AvailableTouchesId.front() == id(t);
      };
      break;
    case TouchDetectMode::LastTouch:
      m_IsTouchAvailable = [this, id](const Touch& t) {
        return !m_AvailableTouchesId.empty() && m_AvailableTouchesId.back() == id(t);
      };
      break;
    case TouchDetectMode::All:
      m_IsTouchAvailable = [this, id](const Touch& t) {
        return std::find(m_AvailableTouchesId.begin(), m_AvailableTouchesId.end(), id(t)) != m_AvailableTouchesId.end();
      };
      break;
  }
}

void CameraLook::SetMode(int value) {
  if (value >= 0 && value <= 2) m_TouchDetectMode = static_cast<TouchDetectMode>(2 - value);
}

void CameraLook::Update() {
  if (isRotating) {
    delta = glm::vec2(0.f);
    return;
  }
  auto* input = engine::input::Input::current();
  if (!input) return;
  auto* events = engine::ui::EventSystem::current();
  for (const Touch& t : input->touches()) {
    std::string id = std::to_string(t.fingerId);
    if (t.phase == TouchPhase::Began && events && !events->IsPointerOverUI(t.fingerId) &&
        static_cast<int>(m_AvailableTouchesId.size()) <= m_TouchLimit)
      m_AvailableTouchesId.push_back(id);
    if (m_AvailableTouchesId.empty()) continue;
    bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (m_IsTouchAvailable && m_IsTouchAvailable(t)) {
      if (interactObjs) interactObjs(t);
      CheckDragLook(t);
      delta += t.deltaPosition;
      if (ended) m_AvailableTouchesId.erase(m_AvailableTouchesId.begin());
    } else if (ended) {
      std::erase(m_AvailableTouchesId, id);
    }
  }
}

void CameraLook::LateUpdate() {
  if (isRotating) return;
  // A drag turns the view by its length, never by how many frames carried it: the sensitivity
  // keeps the meaning it had at the 60 frames a second the look was tuned at.
  glm::vec2 turn = delta * m_Sensitivity * kTunedFrame;
  targetHorizontalRot += turn.x * invertX;
  targetVerticalRot = ClampPitch(targetVerticalRot, turn.y * invertY);
  // The view eases toward its target at the same pace per second at any frame rate.
  float t = 1.f - std::exp(-std::max(0.f, time().deltaTime) * smoothTime);
  currentVerticalRot += (targetVerticalRot - currentVerticalRot) * t;
  currentHorizontalRot += (targetHorizontalRot - currentHorizontalRot) * t;
  Apply();
  delta = glm::vec2(0.f);
  if (lookUi) lookUi(currentVerticalRot);
}

float CameraLook::ClampPitch(float pitch, float change) const {
  // A pitch a scripted turn left beyond the clamps is kept; a drag only brings it back.
  float lo = std::min(-m_BottomClamp, pitch), hi = std::max(m_TopClamp, pitch);
  return std::clamp(pitch + change, lo, hi);
}

void CameraLook::Apply() {
  // Screen y grows downward, so a drag down (positive y) tilts the view down: a positive pitch
  // about the camera's x axis looks down in our +Z-forward, +Y-up frame.
  if (m_CameraTransform) m_CameraTransform->SetLocalRotation(glm::angleAxis(glm::radians(currentVerticalRot), glm::vec3(1, 0, 0)));
  transform()->SetRotation(glm::angleAxis(glm::radians(currentHorizontalRot), glm::vec3(0, 1, 0)));
}

float CameraLook::Normalize180(float a) {
  float x = a + 180.f;
  x = x - 360.f * std::floor(x / 360.f);
  return std::clamp(x, 0.f, 360.f) - 180.f;
}

engine::Routine CameraLook::DoEnable() {
  float pitch = 0;
  if (m_CameraTransform) {
    glm::quat q = m_CameraTransform->localRotation();
    pitch = glm::degrees(std::atan2(2.f * (q.w * q.x + q.y * q.z), 1.f - 2.f * (q.x * q.x + q.y * q.y)));
  }
  // The turn's own pitch, even past the clamps: clamping it here would snap the view.
  targetVerticalRot = currentVerticalRot = Normalize180(pitch);
  targetHorizontalRot = currentHorizontalRot = YawOf(transform()->localRotation());
  Apply();
  delta = glm::vec2(0.f);
  m_AvailableTouchesId.clear();
  co_await engine::NextFrame{};
  isRotating = false;
}

void CameraLook::CheckDragLook(const Touch& touch) {
  auto* missions = MissionManager::instance;
  if (!missions || !missions->IsCurrent(missionType::drag_look)) return;
  float now = static_cast<float>(time().time);
  auto reset = [&] {
    dragStartPos = touch.position;
    dragStartTime = now;
    distance = 0;
    holdTime = 0;
  };
  switch (touch.phase) {
    case TouchPhase::Began:
      reset();
      break;
    case TouchPhase::Moved:
      distance = glm::distance(dragStartPos, touch.position);
      holdTime = now - dragStartTime;
      if (holdTime > 1 && distance > 100) {
        missions->Check(missionType::drag_look);
        dragStartPos = touch.position;
        dragStartTime = now;
      }
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      dragSumDistance += distance;
      dragSumTime += holdTime;
      if (dragSumDistance > 500 || dragSumTime > 2) missions->Check(missionType::drag_look);
      reset();
      break;
    case TouchPhase::Stationary:
      break;
  }
}

}  // namespace game
