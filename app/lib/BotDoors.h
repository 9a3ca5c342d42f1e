#pragma once
// What free play remembers of its lunch errand to the prisoners who trade at their own cell
// doors (the tailor, the trainer, the runner): they sit in the canteen at lunch and ignore an
// approach, so the bot steps into the spot before a door and out again (which sends the seated
// one home), then in once more to call him to his door, and buys as at the bars.
namespace app {

struct BotDoors {
  int day = -1;           // the lunch the errand belongs to
  bool done = false;      // nothing more to buy at the doors this lunch
  int track = -1;         // the track being bought (UpdateThingsType), -1: none chosen
  bool entered = false;   // stood in the spot while he sat: the next walk steps out of it
  double since = -1;      // when the current trade began
  double nextAt = -1;     // after a buy: when the next trade may be chosen
  static constexpr unsigned kTracks = 16;
  int misses[kTracks] = {};  // by track: lunches its door got nowhere since the last buy there (kept across days)
  unsigned failed = 0;    // tracks (bits by UpdateThingsType) whose door got nowhere this lunch

  static constexpr float kLunchAhead = 40;  // game minutes of lunch a trade needs left (the walk both
                                            // ways and the treadmill after it)
  static constexpr float kLunchBegun = 15;  // game minutes into lunch before the first trade
  static constexpr double kTradeLimit = 25; // a trade that takes longer is left for another day
  static constexpr double kSettle = 3;     // seconds after a buy before the next: his level is saved on the claim
  static constexpr float kStepOut = 1.1f;   // metres west of the spot's middle: out of its box
};

}  // namespace app
