/*
 * Turns an ore's table price into an auction asking price and a lot duration, taking a per-ore
 * setting only when it is above zero.
 */
#include "game/trade/AuctionTerms.h"

#include "game/underground/InventoryManager.h"

#include <algorithm>
#include <cmath>

namespace game {

int AuctionTerms::UnitPrice(ObjectType ore) const {
  auto p = InventoryManager::orePrices.find(ore);
  int table = p == InventoryManager::orePrices.end() ? 0 : p->second;
  float factor = priceFactor;
  if (auto k = perOre.find(ore); k != perOre.end() && k->second.priceFactor > 0) factor = k->second.priceFactor;
  // A table price of 5 asks 8 at factor 1.5; at 0.5 it gives 3, which the minimum below lifts to
  // 6.
  double asked = std::ceil(static_cast<double>(table) * std::clamp(factor, 0.f, 100.f));
  return std::max(table + 1, static_cast<int>(asked));
}

float AuctionTerms::LotSeconds(ObjectType ore) const {
  float s = lotSeconds;
  if (auto k = perOre.find(ore); k != perOre.end() && k->second.lotSeconds > 0) s = k->second.lotSeconds;
  return std::max(s, 1.f);
}

}  // namespace game
