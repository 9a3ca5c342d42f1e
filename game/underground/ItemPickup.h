#pragma once
// Ores laid by hand in the scene (not spawned). ItemPickSetup gives one its lasting name,
// "Ore_{x}_{y}_{z}" from its world position rounded half to even, which is also the flag key
// that says it was collected: a collected one is switched off at every later start.
// ItemPickup keeps a buried one frozen in the ground (kinematic, no gravity, its solid box off)
// until the camera sees it with no ground (the terrain, tag "Beach") within `radiusCheck`;
// then it drops free, and once it lies still its body is switched off again (a still ore costs
// the physics nothing). Collecting it goes through the ItemCollect on the same object, which
// calls CollectOre. The key is read when the component is created: a position moved after that
// keeps the name it was created with.
#include "engine/core/Component.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "game/state/Types.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {
class Transform;
}

namespace game {

class ItemPickSetup : public engine::Component {
 public:
  std::string oreID;

  // "Ore_3_-2_5" for a point near (3, -2, 5); halves go to the even neighbour.
  static std::string KeyFor(glm::vec3 worldPos);

  void OnCreate() override;
  void Start() override;
  void Collected();
  bool IsCollected() const;
};

class ItemPickup : public engine::Component {
 public:
  ObjectType oreType = ObjectType::duck;
  int amount = 1;
  int objId = 0;
  int layer = 0;
  engine::physics::Rigidbody* rb = nullptr;             // scene
  bool hasBeenActivated = false;
  engine::physics::BoxCollider* boxCollider = nullptr;  // scene: the solid box it lands on
  float radiusCheck = 0.2f;
  glm::vec3 initialPosition{0.f};
  bool isChecking = false;
  float checkInterval = 0.25f;
  double nextCheckTime = 0;
  engine::physics::LayerMask beachLayerMask = engine::physics::kAllLayers;  // scene: the ground's layer
  engine::Transform* _cam = nullptr;                    // scene
  ItemPickSetup* setup = nullptr;                       // scene, may be absent

  // Frozen in place: kinematic without gravity and switched off, the solid box off.
  void Start() override;
  void Update() override;
  void CheckVisible();
  void Activate();
  void CollectOre();
};

}  // namespace game
