#pragma once
// Rigidbody: makes the first solid collider of its object a simulated body. It owns its Bullet
// body (the collider keeps the shape). Dynamic bodies write their pose back to the Transform
// after every step; moving the Transform of a dynamic body teleports it (velocity kept).
// Kinematic bodies follow their Transform at every step and push dynamic ones.
// Forces added between steps act in the next step. A Rigidbody without a solid collider, or
// one not in a world, ignores every call (nothing to move).
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>

class btRigidBody;

namespace engine::physics {

class Collider;
class PhysicsWorld;

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float kg);  // values at or below 0 are refused with a warning
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on);
  bool useGravity() const { return gravity_; }
  void SetUseGravity(bool on);
  float drag = 0.f;           // linear damping, 0..1 per second
  float angularDrag = 0.05f;  // angular damping

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);
  glm::vec3 position() const;  // of the body, as of the last step or teleport

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddImpulse(const glm::vec3& impulse) { AddForce(impulse, ForceMode::Impulse); }
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // A push away from `position`: the force falls off linearly to 0 at `radius` from the
  // nearest point of the body's bounds (radius 0: full force at any distance), and acts at
  // that nearest point, so it spins the body too. `upwardsModifier` moves the explosion's
  // centre down by that much for the direction only, which lifts the pieces.
  void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.f,
                         ForceMode mode = ForceMode::Force);
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Collider;
  friend class PhysicsWorld;

  void Attach(Collider* c);  // creates the body on the collider's shape
  void Detach();             // destroys the body; the collider stays
  void Rebuild();            // after a change of kind or mass
  void PreStep();
  void PostStep();

  PhysicsWorld* world_ = nullptr;
  Collider* collider_ = nullptr;
  std::unique_ptr<btRigidBody> body_;
  float mass_ = 1.f;
  bool kinematic_ = false;
  bool gravity_ = true;
  glm::vec3 savedVelocity_{0.f};
  glm::vec3 writtenPosition_{0.f};
  glm::quat writtenRotation_{1.f, 0.f, 0.f, 0.f};
};

}  // namespace engine::physics
