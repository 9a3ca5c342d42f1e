#pragma once
// The bot's auction errands, once the mission chain is done (its lessons keep their bag and
// their time): now and then (a generator of its own, so the game's draws stay as they were)
// it goes down the hole for a few ores, puts the bag up for auction through the bag-sell
// panel, and, when a lot is about to end, opens the auction panel until it pays. The steps
// are Autoplay's (BotAuction.cpp defines Autoplay::AuctionErrand); this holds what they need
// to remember.
#include <random>

namespace app {

struct BotAuction {
  enum class Step { Idle, Dig, Back, Tidy, Put, Collect };
  Step step = Step::Idle;
  double since = 0;        // when the step began
  double nextChance = -1;  // when the bot next considers a trip
  int target = 0;          // ores it wants in the bag before it comes back
  size_t lotsBefore = 0;   // the lots running when it opened the panel to collect
  std::mt19937 gen{0x41756374};

  static constexpr double kChanceEvery = 20;  // simulated seconds between thoughts of a trip
  static constexpr double kTripLimit = 90;    // a trip that takes longer comes back with what it has
  static constexpr double kPanelLimit = 6;    // a panel that does not answer is closed again
  static constexpr float kCollectAhead = 2;   // seconds before a lot's end at which it goes to collect
};

}  // namespace app
