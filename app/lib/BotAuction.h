#pragma once
// The bot's auction errand, once the mission chain is done: when a lot (put up by free play,
// see BotFreePlay.h, or left from an earlier run) is about to end, it opens the auction panel
// until the lot pays. The steps are Autoplay's (BotAuction.cpp defines Autoplay::AuctionErrand);
// this holds what they need to remember.
#include <cstddef>

namespace app {

struct BotAuction {
  enum class Step { Idle, Collect };
  Step step = Step::Idle;
  double since = 0;        // when the step began
  size_t lotsBefore = 0;   // the lots running when it opened the panel to collect

  static constexpr double kPanelLimit = 6;    // a panel that does not answer is closed again
  static constexpr float kCollectAhead = 2;   // seconds before a lot's end at which it goes to collect
};

}  // namespace app
