#pragma once
// One level of the cups game, harder as the list goes on: how many swaps, how long each takes,
// and what a bet costs. Scene data (assets/data/cups.json).
namespace game {

struct LevelGuessBall {
  int swapCount = 3;
  float swapDur = 0.5f;  // seconds per swap
  int priceBet = 5;      // money
};

}  // namespace game
