#pragma once
// What the bag-sell panel asks at auction: a unit price above the table's (the table's price
// times `priceFactor`, rounded up, and always at least one more than the table pays) and how
// long a lot runs. Both can be set per ore kind; the scene reads them from assets/data.
#include "game/state/Types.h"

#include <map>

namespace game {

struct AuctionTerms {
  float priceFactor = 1.5f;
  float lotSeconds = 300;
  struct Kind {
    float priceFactor = 0;  // 0: the general one
    float lotSeconds = 0;
  };
  std::map<ObjectType, Kind> perOre;

  int UnitPrice(ObjectType ore) const;
  float LotSeconds(ObjectType ore) const;
};

}  // namespace game
