#pragma once
// A collectable ore lying underground (or on the selling table). The spawner pools these; the
// player's interaction collects one into the bag. The interaction itself (the ray, the outline,
// tap or hold) arrives with the interactables; here is what the pool and the table need.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/state/Types.h"

namespace game {

class ItemCollect : public engine::Component {
 public:
  ObjectType oreType = ObjectType::duck;
  int layer = 0;      // layer key in the spawn record
  int objId = 0;      // id in the spawn record
  bool isPlace = false;
  int idPlace = 0;
  bool colliderEnabled = true;  // whether the interaction ray can reach it

  // Taken from a pool: collider on, full size.
  void OnSpawn() {
    colliderEnabled = true;
    transform()->localScale = glm::vec3(1.f);
  }
  // Laid on the table: shown, but out of reach of the interaction ray.
  void OnSell() {
    gameObject()->SetActive(true);
    colliderEnabled = false;
  }
};

}  // namespace game
