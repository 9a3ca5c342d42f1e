#pragma once
// Conversions between glm and Bullet. Included by the module's sources only: Bullet is a
// private dependency and never appears in a public header.
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstring>

namespace engine::physics {

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// A pose as plain numbers (the basis's rows, then the origin), to be compared bitwise: two
// equal ones give every query the same answer.
using PoseBits = std::array<float, 12>;
inline PoseBits BitsOf(const btTransform& t) {
  PoseBits p{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) p[r * 3 + c] = t.getBasis()[r][c];
  for (int i = 0; i < 3; ++i) p[9 + i] = t.getOrigin()[i];
  return p;
}
inline bool SameBits(const PoseBits& a, const PoseBits& b) { return std::memcmp(a.data(), b.data(), sizeof(a)) == 0; }

// Broadphase groups: triggers take part in no broadphase pair (their overlaps are found by
// the world's own trigger pass), static geometry never pairs with static or kinematic.
namespace group {
inline constexpr int kDynamic = btBroadphaseProxy::DefaultFilter;
inline constexpr int kStatic = btBroadphaseProxy::StaticFilter;
inline constexpr int kKinematic = btBroadphaseProxy::KinematicFilter;
inline constexpr int kTrigger = btBroadphaseProxy::SensorTrigger;
inline constexpr int kAll = btBroadphaseProxy::AllFilter;
}  // namespace group

}  // namespace engine::physics
