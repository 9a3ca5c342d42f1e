#pragma once
// The run's figures, read from the counters the game keeps where each thing happens: the
// deepest the feet went (MovementController), the ores taken into the bag and sold for money
// (InventoryManager, counted by the table, the bag-sell panel and the auction), the money in and
// out (CurrencyManager) and the days the run has been in (FlowManager). "This run" is this
// program's run: the counters start at zero with the gameplay scene and are not saved.
#include "engine/core/Runtime.h"

#include <nlohmann/json_fwd.hpp>

namespace app {

struct PlayStats {
  float deepest = 0;  // metres, positive
  int oresCollected = 0;
  int oresSold = 0;
  int moneyEarned = 0;
  int moneySpent = 0;
  int daysPlayed = 0;
};

// Zeros for the pieces the active scene lacks (the start-up screens have none of them).
PlayStats ReadPlayStats(const engine::Runtime& rt);
nlohmann::json ToJson(const PlayStats& s);

}  // namespace app
