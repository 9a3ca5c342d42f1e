/*
 * Shows the item's price panel on interaction and, on purchase, passes the price and a callback to
 * the player's digger; the callback ticks missions, then has the seller hand the item over.
 */
#include "game/npc/ObjectToBuy.h"

#include "game/missions/MissionManager.h"
#include "game/npc/Prisoner.h"
#include "game/player/PlayerDigger.h"
#include "ui/UIManager.h"

namespace game {

void ObjectToBuy::Interact() {
  if (sound) sound->PlayInteract();
  if (auto* ui = UIManager::instance) ui->ShowBuy(updateProperties.name, updateProperties.price, updateProperties.description);
}

void ObjectToBuy::Buy() {
  auto* digger = PlayerDigger::instance;
  if (!digger || !prison) return;
  Prisoner* seller = prison;
  // The callback holds the seller and the digger as raw pointers, so both must outlive the
  // payment.
  digger->Buy(updateProperties.price, seller->posCollect, [seller, digger] {
    if (auto* m = MissionManager::instance) {
      if (seller->typeUpdate == UpdateThingsType::shovel || seller->typeUpdate == UpdateThingsType::breaker)
        m->Check(missionType::click_buy_shovel);
      if (seller->typeUpdate == UpdateThingsType::fill_energy) m->Check(missionType::click_buy_fillE);
    }
    seller->ClaimGiving(digger->parCollect);
  });
}

}  // namespace game
