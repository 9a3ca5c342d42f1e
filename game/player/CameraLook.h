#pragma once
// Turns the view with drags on the free part of the screen: a horizontal drag turns the body
// (yaw), a vertical one tilts the camera (pitch) within clamps. Touches that begin on a HUD
// control are never tracked. Every accepted touch is also handed on (to the interaction
// dispatcher) so tapping an object uses the same fingers. The look is applied late in the frame,
// after the body has moved. While another component turns the view, `isRotating` blocks input.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/Touch.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

enum class TouchDetectMode { FirstTouch = 0, LastTouch = 1, All = 2 };

class CameraLook : public engine::Component {
 public:
  float m_BottomClamp = 90;
  float m_TopClamp = 90;
  bool m_InvertX = false;
  bool m_InvertY = false;
  int m_TouchLimit = 10;
  // Degrees per pixel of drag times 60: the look was tuned at 60 frames a second, when a
  // drag was scaled by the frame time; now a drag turns the same at any frame rate.
  glm::vec2 m_Sensitivity{1.f, 1.f};
  static constexpr float kTunedFrame = 1.f / 60.f;
  TouchDetectMode m_TouchDetectMode = TouchDetectMode::FirstTouch;
  float invertX = 1;
  float invertY = 1;
  std::function<bool(const engine::input::Touch&)> m_IsTouchAvailable;
  std::vector<std::string> m_AvailableTouchesId;
  engine::Transform* m_CameraTransform = nullptr;  // scene: the main camera
  glm::vec2 delta{0.f};
  float smoothTime = 10;
  float targetVerticalRot = 0, targetHorizontalRot = 0;
  float currentHorizontalRot = 0, currentVerticalRot = 0;
  bool isRotating = false;
  glm::vec2 dragStartPos{0.f};
  float dragSumDistance = 0, dragSumTime = 0, dragStartTime = 0, distance = 0, holdTime = 0;

  // Links: the interaction dispatcher's touch handler, and the pitch marker.
  std::function<void(const engine::input::Touch&)> interactObjs;
  std::function<void(float)> lookUi;

  void Sensitivity_X(float v) { m_Sensitivity.x = v; }
  void Sensitivity_Y(float v) { m_Sensitivity.y = v; }

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void OnChangeSettings();
  void SetMode(int value);
  void StartRotate() { isRotating = true; }
  engine::Routine DoEnable();
  void CheckDragLook(const engine::input::Touch& touch);
  static float Normalize180(float a);

 private:
  void Apply();
  float ClampPitch(float pitch, float change) const;
};

}  // namespace game
