/*
 * Gathers the run's counters from the game's singletons into one flat struct and turns that struct
 * into JSON. A singleton that is null is skipped, which leaves its fields at the struct's zeros.
 */
#include "app/lib/PlayStats.h"

#include "game/flow/FlowManager.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/state/CurrencyManager.h"
#include "game/underground/InventoryManager.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace app {

PlayStats ReadPlayStats(const engine::Runtime& rt) {
  PlayStats s;
  // The depth needs a digger with a player and an active scene; otherwise it stays 0.
  if (auto* d = game::PlayerDigger::instance; d && d->player && rt.activeScene())
    s.deepest = d->player->deepest;
  if (auto* bag = game::InventoryManager::Instance) {
    s.oresCollected = bag->oresCollected;
    s.oresSold = bag->oresSold;
  }
  if (auto* c = game::CurrencyManager::Instance) {
    s.moneyEarned = c->moneyEarned;
    s.moneySpent = c->moneySpent;
  }
  if (auto* f = game::FlowManager::instance) s.daysPlayed = f->daysPlayed;
  return s;
}

nlohmann::json ToJson(const PlayStats& s) {
  // The depth is rounded to hundredths: 12.346 becomes 1235 and then 12.35.
  return {{"deepest", std::round(s.deepest * 100.f) / 100.f}, {"oresCollected", s.oresCollected},
          {"oresSold", s.oresSold},   {"moneyEarned", s.moneyEarned},
          {"moneySpent", s.moneySpent}, {"daysPlayed", s.daysPlayed}};
}

}  // namespace app
