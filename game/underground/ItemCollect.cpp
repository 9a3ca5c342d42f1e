#include "game/underground/ItemCollect.h"

#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/missions/MissionManager.h"
#include "game/prison/InteractObjs.h"
#include "game/state/Param.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/ItemPickup.h"
#include "game/underground/RandomObjectSpawner.h"

namespace game {

void ItemCollect::Init() {
  if (!isPlace) return;
  if (engine::Prefs().HasKey(ComposedKey("Placed", idPlace)))
    gameObject()->SetActive(false);
  else
    OnSpawn();
}

void ItemCollect::OnSpawn() {
  SetEnable(true);
  transform()->SetLocalScale(glm::vec3(1.f));
}

void ItemCollect::OnSell() {
  gameObject()->SetActive(true);
  SetEnable(false);
}

void ItemCollect::Interact() {
  auto* bag = InventoryManager::Instance;
  if (!bag || !bag->AddOre(oreType, 1)) return;
  if (sound) sound->PlayInteract();
  if (auto* m = MissionManager::instance) m->Check(missionType::interact_items);
  if (auto* scene = gameObject()->scene())
    if (auto* collector = scene->FindObjectOfType<InteractObjs>()) collector->CollectOre(oreType);
  if (isPlace) {
    engine::Prefs().SetInt(ComposedKey("Placed", idPlace), 1);
  }
  auto* pickup = gameObject()->GetComponent<ItemPickup>();
  if (pickup) pickup->CollectOre();
  SetEnable(false);
  engine::Transform* t = transform();
  engine::tween::Tweens()
      .To([t] { return t->localScale(); }, [t](glm::vec3 v) { t->SetLocalScale(v); }, glm::vec3(0.f), 0.35f)
      .SetEase(engine::tween::Ease::InOutQuad)
      .SetOwner(gameObject()->id())
      .OnComplete([this, laidByHand = isPlace || pickup] {
        // One laid by hand is in no pool and no spawn record: handing it to the spawner would
        // let it come back as a spawned ore and drop the record's entry that shares its ids.
        if (laidByHand)
          gameObject()->SetActive(false);
        else if (auto* spawner = RandomObjectSpawner::Instance)
          spawner->RemoveObject(this);
      });
}

}  // namespace game
