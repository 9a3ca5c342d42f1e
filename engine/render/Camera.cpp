/*
 * Maps between world space and pixels for a perspective view placed by its object's transform. The
 * matrices and the two point conversions derive the same projection separately, so a change to one
 * must be matched in the other. Enabling and disabling maintain the shared main pointer.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine::render {

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = gameObject()->transform();
  glm::vec3 p = t.position(), r = t.right(), u = t.up(), f = t.forward();
  // View space looks down -Z with +X right on screen; our world has +Z forward, so the basis is
  // (right, up, -forward): a mirror, which is why the renderer treats clockwise as front.
  glm::mat4 v(1.f);
  v[0][0] = r.x; v[1][0] = r.y; v[2][0] = r.z;
  v[0][1] = u.x; v[1][1] = u.y; v[2][1] = u.z;
  v[0][2] = -f.x; v[1][2] = -f.y; v[2][2] = -f.z;
  v[3][0] = -glm::dot(r, p);
  v[3][1] = -glm::dot(u, p);
  // Positive because this row holds -forward; the eye itself maps to the origin.
  v[3][2] = glm::dot(f, p);
  return v;
}

glm::mat4 Camera::ProjectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(glm::vec2 px) const {
  const Transform& t = gameObject()->transform();
  float th = std::tan(glm::radians(fieldOfView) * 0.5f);
  float nx = pixelSize.x > 0 ? px.x / pixelSize.x * 2.f - 1.f : 0.f;
  // Pixel y grows downward: row 0 gives +1, the top edge.
  float ny = pixelSize.y > 0 ? 1.f - px.y / pixelSize.y * 2.f : 0.f;
  glm::vec3 d = t.forward() + t.right() * (nx * th * aspect()) + t.up() * (ny * th);
  Ray ray;
  // Before normalizing, d's forward part is 1, so this lands on the near plane even off centre.
  ray.origin = t.position() + d * nearClipPlane;
  ray.direction = glm::normalize(d);
  return ray;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  const Transform& t = gameObject()->transform();
  glm::vec3 v = world - t.position();
  float z = glm::dot(v, t.forward());
  float th = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Avoids dividing by zero; the returned z stays unclamped, negative behind the camera.
  float safeZ = std::abs(z) < 1e-6f ? 1e-6f : z;
  float nx = glm::dot(v, t.right()) / (safeZ * th * aspect());
  float ny = glm::dot(v, t.up()) / (safeZ * th);
  return {(nx + 1.f) * 0.5f * pixelSize.x, (1.f - ny) * 0.5f * pixelSize.y, z};
}

void Camera::OnEnable() {
  // The first camera enabled keeps main; later ones don't replace it.
  if (!main) main = this;
}
void Camera::OnDisable() {
  if (main == this) main = nullptr;
}
void Camera::OnDestroy() {
  if (main == this) main = nullptr;
}

}  // namespace engine::render
