#pragma once
// A collectable ore lying underground (or on the selling table). The spawner pools these; using
// one through the interaction ray puts it in the bag if there is room, and it shrinks away.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/Links.h"
#include "game/prison/Interactable.h"
#include "game/state/Types.h"

namespace game {

class ItemCollect : public Interactable {
 public:
  ObjectType oreType = ObjectType::duck;
  int layer = 0;      // layer key in the spawn record
  int objId = 0;      // id in the spawn record
  bool isPlace = false;
  int idPlace = 0;
  engine::Link<ISoundFx> sound{this, "sound"};

  ItemCollect() {
    timeHold = 1;
    useLabel = "TAKE";
  }

  void Init() override;
  void Interact() override;
  // Taken from a pool: collider on, full size.
  void OnSpawn();
  // Laid on the table: shown, but out of reach of the interaction ray.
  void OnSell();
  bool colliderEnabled() const { return col && col->enabled(); }
};

}  // namespace game
