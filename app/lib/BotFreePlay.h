#pragma once
// The bot's free play, once the mission chain is done: the game's own loop as a keen player
// plays it, day after day. Between the guard's rounds it goes down the shaft under the crawl
// space with the best tool it owns, digs it deeper (each day a few metres below the day before)
// and wider at the bottom, takes what it uncovers until the bag is full or the energy is spent,
// flies back up, tidies the cell and sells the bag on the bag-sell panel (the rarest kinds at
// auction, the rest at once). It keeps its energy up on the upgrade panel's refill, buys the
// cheapest next level it can afford there and from the prisoners at the bars of its own cell,
// eats the lunch tray, runs the treadmill once a lunch and drinks a soda it has when it runs
// dry down the shaft. Busted, it revives with an ad, else with
// dollars, else gives up. The steps are Autoplay's (BotFreePlay.cpp defines
// Autoplay::FreePlay and the rest); this holds what they need to remember.
//
// Each game day ends with one line on standard output, for the progression tool:
//   freeplay day=D depth=M collected=N sold=N earned=N spent=N money=N levels=shovel:L,...
#include "app/lib/PlayStats.h"

#include <string>

namespace app {

struct BotFreePlay {
  enum class Step { Idle, Shop, Trade, Down, Dig, Up, Tidy, Sell };
  Step step = Step::Idle;
  double since = 0;        // when the step began
  double busySince = -1;   // when the bot last did something; quiet for long, it says why
  int strikesAtStart = -1; // the strike counter when the current strike was asked for
  int strikeInTrip = 0;    // strikes of this trip, which pick the next one's direction
  double strikeSince = 0;  // when the last strike landed
  bool forceDown = false;  // the last strike round the bottom did not land: the next one goes down
  int missedDown = 0;      // strikes down in a row that found no ground in reach
  double landedAt = 0;     // when a strike last landed on this trip (its start before the first)
  double collectSince = 0;      // when the bag last grew, or the last look found nothing
  int collectCount = -1;        // the bag's count then
  double skipCollectUntil = 0;  // an ore in sight that cannot be taken: strikes first, until then
  int adRefills = 0;
  float climbBest = 1e9f;  // the climb: the least depth so far, and when it last rose
  double climbRoseAt = -1;
  float climbLastY = 0;       // energy refills watched for on this trip
  double lastTick = -1;    // the last tick free play had the hands
  float tripGoal = 0;      // the depth (metres, positive) this trip digs down to
  int goalDay = -1;        // the day the day's depth was set for
  float dayGoal = 0;
  int tradeTrack = -1;     // the prisoners' track being bought (UpdateThingsType), -1: none
  int lunchDay = 0;        // the day of the last lunch eaten / run
  bool ate = false, ran = false, running = false;
  double runSince = -1;    // when it set off for the treadmill
  double bustedAt = -1;    // when the busted panel was first seen
  int reviveTries = 0;     // 0: none yet, 1: the ad asked, 2: dollars asked
  double revivedAt = -1;   // the last revive, and the reason it was for
  int revivedFor = -1;
  std::string waitingFor;  // what the bot waits for, said once a game hour

  // The day line: the stats when the day began.
  int day = -1;
  PlayStats atDayStart;

  static constexpr float kTripEnergy = 3;     // energy for a trip worth its way down
  static constexpr float kCalmAhead = 40;     // game minutes of the guard's countdown a trip needs left, plus ...
  static constexpr float kPerMetre = 1.0f;    // ... this many for each metre of the way back up
  static constexpr float kLateAhead = 30;     // a trip turns back with this many left (plus the metres'),
                                              // before the cell is tidied for him (Autoplay's kTidyAhead)
  static constexpr float kMouthClear = 0.3f;  // metres past the wall: the floor before the shaft's mouth
  static constexpr float kShaftTop = 0.3f;
  static constexpr float kHover = 0.35f;      // metres over the floor the feet are flown at, out of the mouth    // metres: above this the shaft is climbed out of as any hole
  static constexpr double kTripLimit = 240;   // a trip that takes longer comes back with what it has
  static constexpr double kStepLimit = 60;    // a step that gets nowhere in this long is given up
  static constexpr double kQuietLimit = 60;   // a game hour standing still: the reason is printed
  static constexpr float kPerDay = 4;         // metres below the deepest of the day before, each day
  static constexpr float kShaftAlong = 1.3f;  // where the shaft goes down, metres past the cell's wall
  static constexpr double kLedgeWait = 8;     // seconds down the shaft with no strike landing: off the ledge
  static constexpr float kRunAhead = 12;      // game minutes of lunch a treadmill run needs left (the clock stops while it runs)
  static constexpr double kReviveMemory = 600;  // a bust this soon after a revive for the same reason: give up
  static constexpr int kReserve = 10;         // money kept back from shopping (a bet, a refill)
};

}  // namespace app
