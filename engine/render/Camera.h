#pragma once
// The view into the world: a perspective camera on its object's transform (+Z forward, +Y up,
// +X right). Screen points are pixels with the origin top-left and y down, the same space as
// the UI tree, over `pixelSize` (the renderer keeps it equal to the frame it draws; headless it
// stays 1280x720). Pure math: works with no window and no GL.
//
// `Camera::main` is the first camera enabled in a running scene (or set by hand); it goes back
// to null when that camera is disabled or destroyed.
#include "engine/core/Registry.h"
#include "engine/core/GameObject.h"

#include <glm/glm.hpp>

namespace engine::render {

struct Ray {
  glm::vec3 origin{0.f};
  glm::vec3 direction{0.f, 0.f, 1.f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Registered<Camera> {
 public:
  static inline Camera* main = nullptr;

  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.05f;
  float farClipPlane = 300.f;
  glm::vec2 pixelSize{1280.f, 720.f};
  glm::vec4 backgroundColor{0.f, 0.f, 0.f, 1.f};  // behind everything when there is no sky

  float aspect() const { return pixelSize.y > 0 ? pixelSize.x / pixelSize.y : 16.f / 9.f; }
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

  // A ray from the near plane through the pixel `px`.
  Ray ScreenPointToRay(glm::vec2 px) const;
  // x, y in pixels; z the distance in front of the camera along its forward axis (negative:
  // behind it, where x and y mean nothing).
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace engine::render
