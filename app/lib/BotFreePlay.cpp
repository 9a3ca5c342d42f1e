#include "app/lib/Autoplay.h"

#include "game/underground/RandomObjectSpawner.h"

#include "engine/prefs/PrefStore.h"
#include "game/flow/FlowManager.h"
#include "game/npc/Guard.h"
#include "game/npc/ObjectToBuy.h"
#include "game/npc/Prisoner.h"
#include "game/npc/TriggerPrison.h"
#include "game/player/MovementController.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/FoodGive.h"
#include "game/prison/Runner.h"
#include "game/prison/Triggers.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/state/Param.h"
#include "game/trade/AuctionManager.h"
#include "game/trade/UpdateThings.h"
#include "game/underground/Breakable.h"
#include "game/underground/InventoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace app {
namespace {

using Step = BotFreePlay::Step;
using E = game::TimeDurationEventName;
using U = game::UpdateThingsType;
using T = game::TypeThings;

bool Shown(BotLookup& find, engine::Runtime& rt, const char* control) {
  auto* o = find.Control(rt, control);
  return o && o->activeInHierarchy();
}

glm::vec3 Body() {
  auto* d = game::PlayerDigger::instance;
  return d ? d->transform()->position() : glm::vec3(0.f);
}

// Metres below the ground, as a positive number.
float DepthNow() {
  auto* d = game::PlayerDigger::instance;
  return d && d->player ? -d->player->depth : 0.f;
}

int Money() {
  auto* c = game::CurrencyManager::Instance;
  return c ? c->currentMoney : 0;
}

// Game minutes until the guard's next round; a large number when none is counted down (and
// nothing while lunch, or the way to it, is on: the cell block is open then).
float MinutesToGuard() {
  auto* f = game::FlowManager::instance;
  if (!f || !f->isCountingEvent) return 0;
  auto* guard = dynamic_cast<game::Guard*>(f->guard.get());
  if (guard && guard->gameObject()->activeInHierarchy()) return 0;
  if (f->currentTimeEvent != E::guardback || f->toLunch) return 0;
  return f->timeEventDuration - f->eventTime;
}

bool LunchOn() {
  auto* f = game::FlowManager::instance;
  return f && f->isCountingEvent && (f->currentTimeEvent == E::lunch || f->currentTimeEvent == E::afterlunch);
}

bool LunchOpen() {
  auto* f = game::FlowManager::instance;
  return f && f->isCountingEvent && f->currentTimeEvent == E::lunch;
}

// The upgrade tracks in the order of the day line.
std::string Levels() {
  auto& p = engine::Prefs();
  auto level = [&](auto track) { return std::to_string(p.GetInt(game::Param::UpdateKey(track), 0)); };
  return "shovel:" + level(T::shovel) + ",bag:" + level(T::bag) + ",shoes:" + level(U::shoes) +
         ",energy:" + level(T::energy) + ",max_energy:" + level(U::max_energy) + ",jetpack:" + level(T::jetpack) +
         ",drill:" + std::to_string(p.GetInt(game::Param::drillUnlocked, 0)) + ",breaker:" + level(U::breaker);
}

// One thing on the upgrade panel: the button that buys it and its price (-1: nothing left to buy).
struct PanelOffer {
  const char* button;
  const char* what;
  int price;
};

std::vector<PanelOffer> PanelOffers(const game::UpdateThings& u) {
  auto next = [](T t, const game::UpdateTrack& track) {
    int i = game::UpdateThings::GetUpdated(t);
    return i < static_cast<int>(track.size()) ? track[static_cast<size_t>(i)].price : -1;
  };
  std::vector<PanelOffer> out = {
      {"upgradeShovelButton", "shovel", next(T::shovel, u.shovelProperties)},
      {"upgradeBagButton", "bag", next(T::bag, u.bagProperties)},
      {"upgradeEnergyButton", "energy", next(T::energy, u.energyProperties)},
      {"upgradeJetpackButton", "jetpack", next(T::jetpack, u.jetpackProperties)},
      {"unlockDrillButton", "drill", game::UpdateThings::IsDrillUnlocked() ? -1 : u.drillPrice},
  };
  return out;
}

// The prisoner's next item's price, or -1 when his track is bought out.
int TraderPrice(const game::Prisoner& p) {
  int i = game::Prisoner::GetUpdated(p.typeUpdate);
  if (i < 0 || i >= static_cast<int>(p.objectToBuys.size()) || !p.objectToBuys[static_cast<size_t>(i)]) return -1;
  return p.objectToBuys[static_cast<size_t>(i)]->properties().price;
}

// The prisoners' tracks a person buys (the cook's food is a refill, bought on the panel instead)
// and whether the trader comes to the bars of the player's own cell (else to his own door, at lunch).
bool AtOwnBars(U track) { return track == U::shovel || track == U::breaker; }

}  // namespace

// ---- the day line ---------------------------------------------------------------------------

void Autoplay::DayLine() {
  auto* f = game::FlowManager::instance;
  if (!f) return;
  BotFreePlay& fp = free_;
  if (fp.day < 0) {
    fp.day = f->dayCount;
    return;  // the run's counters began at zero with this day
  }
  if (f->dayCount == fp.day) return;
  PlayStats now = ReadPlayStats(*rt_), &was = fp.atDayStart;
  char buf[384];
  std::snprintf(buf, sizeof buf, "freeplay day=%d depth=%.2f collected=%d sold=%d earned=%d spent=%d money=%d levels=%s",
                fp.day, static_cast<double>(now.deepest), now.oresCollected - was.oresCollected,
                now.oresSold - was.oresSold, now.moneyEarned - was.moneyEarned, now.moneySpent - was.moneySpent,
                Money(), Levels().c_str());
  say_(buf);
  fp.atDayStart = now;
  fp.day = f->dayCount;
  if (fp.tradeTrack == -2) fp.tradeTrack = -1;  // a trade that failed yesterday is tried again
}

// ---- busted ---------------------------------------------------------------------------------

bool Autoplay::ReviveOrGiveUp() {
  auto* f = game::FlowManager::instance;
  auto* wallet = game::CurrencyManager::Instance;
  BotFreePlay& fp = free_;
  if (hands_.tapping()) return hands_.Tap(hands_.held().c_str()) || true;
  if (fp.bustedAt < 0) {
    hands_.ReleaseAll();
    fp.bustedAt = now_;
    fp.reviveTries = 0;
    fp.step = Step::Idle;
    Say(std::string("busted: ") + std::string(engine::NameOf(f->reasonDie)));
  }
  double since = now_ - fp.since;
  // Caught in the corridor with the cell shut: a revive leaves the body there for the next round.
  auto* inside = find_.One<game::TriggerInside>(*rt_);
  bool shutOut = f->reasonDie == game::ReasonDie::outside && !InCrawlSpace() && !(inside && inside->isInside);
  if (shutOut && fp.reviveTries == 0) {
    Say("giving up: shut out of the cell, a revive would leave the body outside (the dig is lost)");
    fp.reviveTries = 3;
  }
  // Caught again for what the last revive was for: reviving is not mending it.
  if (fp.reviveTries == 0 && fp.revivedAt >= 0 && now_ - fp.revivedAt < BotFreePlay::kReviveMemory &&
      fp.revivedFor == static_cast<int>(f->reasonDie)) {
    Say("giving up: busted again for the same reason soon after a revive (the dig is lost)");
    fp.reviveTries = 3;
  }
  if (fp.reviveTries == 1 || fp.reviveTries == 2) {
    fp.revivedAt = now_;
    fp.revivedFor = static_cast<int>(f->reasonDie);
  }
  if (fp.reviveTries == 0 && Shown(find_, *rt_, "reviveAdButton")) {
    Say("reviving with an ad");
    hands_.Tap("reviveAdButton");
    fp.reviveTries = 1;
    fp.since = now_;
    return true;
  }
  // The ad's cover and its ten seconds; the panel goes when it has played to its end.
  if (fp.reviveTries == 1 && since < 14) return true;
  if (fp.reviveTries <= 1 && wallet && wallet->currentDollar >= 20 && Shown(find_, *rt_, "reviveMoneyButton")) {
    Say("reviving for 20 dollars");
    hands_.Tap("reviveMoneyButton");
    fp.reviveTries = 2;
    fp.since = now_;
    return true;
  }
  if (fp.reviveTries == 2 && since < 2) return true;
  if (fp.reviveTries < 3) Say("giving up: no ad and too few dollars to revive (the dig is lost)");
  fp.reviveTries = 3;
  hands_.Tap("dieButton");
  return true;
}

// ---- lunch ----------------------------------------------------------------------------------

// At lunch: before the cups and the hoops the tray, when the energy is short of its top; after
// them (`run`) one treadmill run, which stops the clock while it lasts. True while one of these
// has the hands.
bool Autoplay::FreePlayLunch(bool run) {
  auto* f = game::FlowManager::instance;
  auto* energy = game::EnergyManager::Instance;
  BotFreePlay& fp = free_;
  if (!f || !energy) return false;
  bool onTreadmill = f->isRunning && Shown(find_, *rt_, "runButton");
  if (onTreadmill || fp.running) {
    if (onTreadmill || hands_.tapping()) {
      fp.running = true;
      RunTaps();
      return true;
    }
    fp.running = false;
    fp.ran = true;
    hands_.ReleaseAll();
    Say("ran the treadmill: maximum energy " + std::to_string(static_cast<int>(energy->maxEnergy)));
    return true;
  }
  if (!LunchOpen() || f->isRunning) return false;  // the cups' game runs the clock's flag too
  if (fp.lunchDay != f->dayCount) {
    fp.lunchDay = f->dayCount;
    fp.ate = fp.ran = false;
    fp.since = now_;
    fp.runSince = -1;
  }
  // (A tap under way is the cups' or the hoops': this takes none of its own.)
  if (!fp.ate && !run) {
    engine::GameObject* food = f->foodLunch;
    bool there = food && food->activeInHierarchy();
    if (!there || energy->currentEnergy >= energy->maxEnergy || now_ - fp.since > BotFreePlay::kStepLimit) {
      if (!there) Say("ate the lunch tray: energy " + std::to_string(static_cast<int>(energy->currentEnergy)));
      fp.ate = true;
      fp.since = now_;
      hands_.ReleaseAll();
      return true;
    }
    if (!OutOfCrawlSpace()) return true;
    Eat();
    return true;
  }
  if (!fp.ran && run) {
    // A run costs ten energy and ends with the maximum four higher; the walk there and back
    // needs the time left.
    float left = f->timeEventDuration - f->eventTime;
    if (fp.runSince < 0) fp.runSince = now_;
    if (energy->currentEnergy < 10 || left < BotFreePlay::kRunAhead || now_ - fp.runSince > BotFreePlay::kStepLimit) {
      fp.ran = true;
      hands_.ReleaseAll();
      return false;
    }
    Treadmill();  // the run it starts is tapped to its end above
    return true;
  }
  return false;
}

// ---- free play ------------------------------------------------------------------------------

bool Autoplay::DigAt(glm::vec3 spot) {
  auto* d = game::PlayerDigger::instance;
  BotFreePlay& fp = free_;
  if (fp.strikesAtStart < 0) fp.strikesAtStart = d->strikes;
  if (d->strikes > fp.strikesAtStart) {
    fp.strikesAtStart = -1;
    hands_.Release();
    return true;
  }
  // The view may not settle on the spot (the head bobs, the pocket's wall is close): after a
  // moment the strike goes where the crosshair is.
  if (hands_.Aim(spot, 4.f) || now_ - fp.strikeSince > 1.0)
    hands_.Hold("digButton");
  else if (hands_.held() != "digButton")
    hands_.Release();
  return false;
}

bool Autoplay::ClosePanels() {
  if (hands_.tapping() && hands_.held().rfind("close", 0) == 0) return hands_.Tap(hands_.held().c_str()) || true;
  for (const char* close : {"closeBagSell", "closeAuction", "closeUpgrades"})
    if (Shown(find_, *rt_, close)) {
      hands_.ReleaseAll();
      hands_.Tap(close);
      return true;
    }
  return false;
}

bool Autoplay::ClimbShaft() {
  float deep = DepthNow();
  if (!InCrawlSpace()) return true;
  glm::vec3 body = Body();
  if (deep < BotFreePlay::kShaftTop) {
    // Out of the top still flying, toward the hole in the cell's wall, until over the floor
    // before the shaft's mouth: let go above the mouth and the body drops back down.
    auto* move = game::PlayerDigger::instance->player;
    float over = body.y - move->groundHeight;
    if (map_.PastWall(body) < BotFreePlay::kMouthClear && over > -0.05f) return true;
    // Hovering just over the floor: higher, and the wall above the hole in it stops the body. A
    // press that lifts nothing (the body sinks with it held) is made again.
    bool sinking = hands_.held() == "jetPack" && body.y < free_.climbLastY - 0.01f;
    free_.climbLastY = body.y;
    if (sinking)
      hands_.Release();
    else if (over < BotFreePlay::kHover)
      hands_.Hold("jetPack");
    else if (hands_.held() == "jetPack")
      hands_.Release();
    glm::vec3 home = map_.cellMiddle();
    bool facing = hands_.Aim({home.x, body.y + 0.9f, home.z}, 4.f);
    hands_.Key(engine::input::Key::W, facing);
    return false;
  }
  // Up the middle of the shaft: the strikes round its bottom leave pockets in its sides, whose
  // roofs would stop a body flying up beside them.
  // Straight up; only when the rise stops (a roof overhead) toward the shaft's middle a while.
  BotFreePlay& fp = free_;
  if (deep < fp.climbBest - 0.05f) fp.climbBest = deep, fp.climbRoseAt = now_;
  if (now_ - fp.climbRoseAt > 30) fp.climbBest = deep, fp.climbRoseAt = now_;  // a new climb
  bool stuck = now_ - fp.climbRoseAt > 1.0;
  glm::vec3 axis = map_.OnCrawlLine(BotFreePlay::kShaftAlong, 0.f);
  glm::vec2 off{axis.x - body.x, axis.z - body.z};
  float dist = glm::length(off);
  if (stuck && now_ - fp.climbRoseAt < 1.1 && hands_.held() == "jetPack") {
    hands_.Release();  // pressed again next tick: a press the HUD lost lifts nothing
    return false;
  }
  hands_.Hold("jetPack");
  glm::vec3 ahead = dist > 0.05f ? glm::vec3(off.x / dist, 0, off.y / dist) : map_.crawlDir();
  bool facing = hands_.Aim(body + ahead * 2.f + glm::vec3(0, 2.5f, 0), 6.f);
  hands_.Key(engine::input::Key::W, stuck && facing && dist > 0.15f);
  return false;
}

bool Autoplay::FreePlay() {
  auto* f = game::FlowManager::instance;
  auto* d = game::PlayerDigger::instance;
  auto* bag = game::InventoryManager::Instance;
  auto* energy = game::EnergyManager::Instance;
  auto* things = find_.One<game::UpdateThings>(*rt_);
  auto* auction = find_.One<game::AuctionManager>(*rt_);
  if (!f || !d || !bag || !energy || !things || !auction) return false;
  BotFreePlay& fp = free_;
  auto to = [&](Step s) {
    hands_.ReleaseAll();
    fp.step = s;
    fp.since = now_;
    fp.busySince = now_;
  };
  // Something else had the hands (the guard's round, lunch): a trip goes back up first.
  if (now_ - fp.lastTick > 0.5 && fp.step != Step::Idle) {
    fp.lastTick = now_;
    to(InCrawlSpace() ? Step::Up : Step::Idle);
    return true;
  }
  fp.lastTick = now_;
  if (hands_.tapping()) return hands_.Tap(hands_.held().c_str()) || true;
  int money = Money();
  float deep = DepthNow();
  // The cell block is open for lunch: the bot belongs in its cell when nothing at lunch wants it
  // (the guard counts heads when the way back is over).
  // Well in from the door, which pushes whoever stands in it out into the corridor when it shuts.
  if (fp.step == Step::Idle && LunchOn() && !InCrawlSpace() && !hands_.WalkTo(map_.cellMiddle(), 0.4f)) {
    fp.busySince = now_;
    return true;
  }
  switch (fp.step) {
    case Step::Idle: {
      if (InCrawlSpace()) {
        to(Step::Up);
        return true;
      }
      if (!bag->IsEmpty()) {
        to(Step::Sell);
        return true;
      }
      // Shopping: the refill, and the cheapest next level the money covers.
      bool refill = energy->currentEnergy < energy->maxEnergy * 0.75f && energy->GetPriceRefill() <= money;
      bool affordable = false;
      for (const PanelOffer& o : PanelOffers(*things)) affordable |= o.price >= 0 && o.price <= money - BotFreePlay::kReserve;
      if (refill || affordable) {
        to(Step::Shop);
        return true;
      }
      for (auto* p : find_.All<game::Prisoner>(*rt_)) {
        if (!p->IsPresent() || !AtOwnBars(p->typeUpdate)) continue;
        int price = TraderPrice(*p);
        if (price >= 0 && price <= money - BotFreePlay::kReserve && fp.tradeTrack != -2) {
          fp.tradeTrack = static_cast<int>(p->typeUpdate);
          tradeMoney_ = -1;
          to(Step::Trade);
          return true;
        }
      }
      float left = MinutesToGuard();
      float need = BotFreePlay::kCalmAhead + BotFreePlay::kPerMetre * d->player->deepest;
      // The way down is the lessons' own: the wall broken, the shovel found.
      game::Breakable* wall = map_.wall(1);
      bool wayDown = wall && wall->broke && d->isClaimedShovel;
      if (wayDown && left > need && energy->currentEnergy >= BotFreePlay::kTripEnergy) {
        // Deeper day after day: each day a few metres below the deepest of the day before.
        if (fp.goalDay != f->dayCount) fp.goalDay = f->dayCount, fp.dayGoal = d->player->deepest + BotFreePlay::kPerDay;
        // Never below the bottom of the ground the ores lie in: strikes down there find nothing
        // to take, and the trip would never turn to the bottom's sides.
        if (auto* sp = game::RandomObjectSpawner::Instance; sp && sp->maxBounds2.y < 0)
          fp.dayGoal = std::min(fp.dayGoal, -sp->maxBounds2.y - 0.5f);
        fp.tripGoal = std::max(fp.dayGoal, 2.f);
        fp.strikeInTrip = 0;
        fp.missedDown = 0;
        char buf[128];
        std::snprintf(buf, sizeof buf, "going down to %.1f m with the %s (energy %d, bag %d/%d)",
                      static_cast<double>(fp.tripGoal), game::UpdateThings::IsDrillUnlocked() ? "drill" : "shovel",
                      static_cast<int>(energy->currentEnergy), bag->currentCount, bag->totalCapacity);
        Say(buf);
        to(Step::Down);
        return true;
      }
      // Nothing to do: said once a game hour.
      std::string why = !wayDown ? std::string("no way down (the cell's wall whole or no shovel)")
                        : energy->currentEnergy < BotFreePlay::kTripEnergy
                            ? "energy " + std::to_string(static_cast<int>(energy->currentEnergy)) + " and no money to refill"
                            : "the guard's round in " + std::to_string(static_cast<int>(left)) +
                                  " min, too soon for a trip";
      if (fp.busySince < 0 || now_ - fp.busySince > BotFreePlay::kQuietLimit) {
        Say("waiting: " + why);
        fp.busySince = now_;
      }
      hands_.Stop();
      return false;
    }
    case Step::Shop: {
      hands_.Stop();
      if (!things->isOpen()) {
        if (now_ - fp.since > 3) {
          Say("the upgrade panel did not open; shopping later");
          to(Step::Idle);
          fp.busySince = now_;
          return false;
        }
        hands_.Tap("upgradesButton");
        return true;
      }
      if (energy->currentEnergy < energy->maxEnergy && energy->GetPriceRefill() <= money &&
          Shown(find_, *rt_, "refillButton")) {
        Say("refilled the energy for " + std::to_string(energy->GetPriceRefill()) + "$");
        hands_.Tap("refillButton");
        return true;
      }
      const std::vector<PanelOffer> offers = PanelOffers(*things);
      const PanelOffer* best = nullptr;
      for (const PanelOffer& o : offers)
        if (o.price >= 0 && o.price <= money - BotFreePlay::kReserve && (!best || o.price < best->price)) best = &o;
      if (best && now_ - fp.since < BotFreePlay::kStepLimit) {
        Say(std::string("upgrade panel: ") + best->what + " for " + std::to_string(best->price) + "$");
        hands_.Tap(best->button);
        return true;
      }
      hands_.Tap("closeUpgrades");
      to(Step::Idle);
      return true;
    }
    case Step::Trade: {
      game::Prisoner* trader = nullptr;
      for (auto* p : find_.All<game::Prisoner>(*rt_))
        if (static_cast<int>(p->typeUpdate) == fp.tradeTrack && p->IsPresent()) trader = p;
      if (!trader || now_ - fp.since > BotFreePlay::kStepLimit) {
        if (trader) Say("could not buy from " + trader->gameObject()->name + "; trying again another day");
        fp.tradeTrack = -2;  // not again until the day's end
        tradeMoney_ = -1;
        to(Step::Idle);
        return true;
      }
      if (!OutOfCrawlSpace()) return true;
      if (Buy(trader->typeUpdate)) {
        fp.tradeTrack = -1;
        to(Step::Idle);
      }
      return true;
    }
    case Step::Down: {
      if (now_ - fp.since > BotFreePlay::kStepLimit) {
        Say("could not get down the shaft; back to the cell");
        to(Step::Up);
        return true;
      }
      // Down the shaft already: its mouth has grown up to the wall, and the crawl in can end in it.
      bool fell = deep > BotFreePlay::kShaftTop && InCrawlSpace();
      if (!fell && (!NeedTool() || !MoveBox(true) || !CrawlIn())) return true;
      glm::vec3 shaft = map_.OnCrawlLine(BotFreePlay::kShaftAlong, 0.f);
      if (fell || hands_.SteerTo({shaft.x, 0.f, shaft.z}, 0.2f, 0.6f)) {
        if (game::UpdateThings::IsDrillUnlocked() && d->curTool != game::ToolType::drill) hands_.Tap("drillButton");
        to(Step::Dig);
      }
      return true;
    }
    case Step::Dig: {
      bool full = bag->currentCount >= bag->totalCapacity;
      float left = MinutesToGuard();
      bool late = left < BotFreePlay::kLateAhead + BotFreePlay::kPerMetre * deep;
      // A soda in hand goes before the refill offer.
      if (energy->currentEnergy < 2 && f->numSoda > 0 && Shown(find_, *rt_, "sodaButton")) {
        Say("drinking a soda at " + std::to_string(static_cast<int>(deep)) + " m");
        hands_.ReleaseAll();
        hands_.Tap("sodaButton");
        return true;
      }
      if (Shown(find_, *rt_, "closeRefillButton")) {
        // Out of energy down here: a keen player watches the ad for a full tank, once a trip.
        if (fp.adRefills == 0 && Shown(find_, *rt_, "refillAdButton") && !late) {
          Say("out of energy at " + std::to_string(static_cast<int>(deep)) + " m: refilling with an ad");
          hands_.ReleaseAll();
          hands_.Tap("refillAdButton");
          fp.adRefills = 1;
          return true;
        }
        hands_.ReleaseAll();
        hands_.Tap("closeRefillButton");
        return true;
      }
      bool spent = energy->currentEnergy < 1 && fp.adRefills > 0;
      if (full || spent || late || now_ - fp.since > BotFreePlay::kTripLimit) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "coming up from %.1f m: %s, bag %d/%d", static_cast<double>(deep),
                      full ? "the bag is full" : spent ? "no energy left" : late ? "the guard is due" : "the trip is long enough",
                      bag->currentCount, bag->totalCapacity);
        Say(buf);
        to(Step::Up);
        return true;
      }
      // What is in sight is taken; one that the crosshair cannot take from here (the ray meets the
      // ground first) is left for a few strikes, which change the ground around it.
      if (now_ >= fp.skipCollectUntil) {
        if (bag->currentCount != fp.collectCount) fp.collectCount = bag->currentCount, fp.collectSince = now_;
        if (!CollectOres()) {
          if (now_ - fp.collectSince < 4) return true;
          fp.skipCollectUntil = now_ + 3;
          hands_.ReleaseAll();
        }
        fp.collectSince = now_;
      }
      // Dropped in where the shaft's mouth meets the wall, the body can land on the floor of an
      // earlier day's pocket, under its roof: the eyes are in the ground, the crosshair finds
      // nothing and no strike lands, trip after trip. Off the ledge, toward the shaft's middle,
      // and down.
      if (now_ - std::max(fp.landedAt, fp.since) > BotFreePlay::kLedgeWait) {
        glm::vec3 mid = map_.OnCrawlLine(BotFreePlay::kShaftAlong, 0.f);
        if (!hands_.SteerTo({mid.x, 0.f, mid.z}, 0.15f, Body().y + 1.2f)) return true;
        fp.landedAt = now_;
      }
      // Down until the day's depth, then round the bottom, wider and wider (the ray strikes the
      // pocket's wall wherever it has got to), to uncover what lies beside it.
      glm::vec3 fwd = map_.crawlDir();
      float turn = 1.5707964f * static_cast<float>(fp.strikeInTrip % 4);
      glm::vec3 dir{fwd.x * std::cos(turn) - fwd.z * std::sin(turn), 0.f, fwd.x * std::sin(turn) + fwd.z * std::cos(turn)};
      // Standing on the rim of a pit narrower than the body, every strike down meets nothing in
      // reach: strikes round the bottom then widen it until the body drops in.
      bool down = (deep < fp.tripGoal || fp.forceDown) && fp.missedDown < 4;
      glm::vec3 spot = down ? Body() + dir * 0.4f - glm::vec3(0, 0.3f, 0) : Body() + dir * 0.8f + glm::vec3(0, 0.35f, 0);
      if (DigAt(spot)) {
        ++fp.strikeInTrip;
        fp.strikeSince = fp.landedAt = now_;
        fp.forceDown = false;
        if (down) fp.missedDown = 0;
        else if (fp.missedDown >= 4 && ++fp.missedDown > 8) fp.missedDown = 0;  // widened: down again
      } else if (now_ - fp.strikeSince > 3) {
        if (down) ++fp.missedDown;
        else if (fp.missedDown >= 4 && ++fp.missedDown > 8) fp.missedDown = 0;
        // No strike lands there (the dig button does not come up for what the crosshair is on):
        // one down at the feet instead, which always finds ground, then round again.
        ++fp.strikeInTrip;
        fp.strikesAtStart = -1;
        fp.strikeSince = now_;
        fp.forceDown = !down;
      }
      return true;
    }
    case Step::Up:
      if (now_ - fp.since > 2 * BotFreePlay::kStepLimit) {
        Say("stuck on the way up from " + std::to_string(static_cast<int>(deep)) + " m; trying again");
        to(Step::Up);
        return true;
      }
      if (!ClimbShaft()) return true;
      if (hands_.held() == "jetPack") hands_.Release();
      if (!CrawlBack()) return true;
      fp.adRefills = 0;
      to(Step::Tidy);
      return true;
    case Step::Tidy:
      // The box first: pushed aside it stands between the body and the toilet.
      if (!MoveBox(false) || !Tidy()) return true;
      to(bag->IsEmpty() ? Step::Idle : Step::Sell);
      return true;
    case Step::Sell: {
      hands_.Stop();
      if (Shown(find_, *rt_, "closeAuction")) {
        Say("put " + std::to_string(auction->itemsData.items.size()) + " lot(s) up for auction, " +
            std::to_string(auction->Pending()) + "$ in all");
        hands_.Tap("closeAuction");
        to(Step::Idle);
        return true;
      }
      if (bag->IsEmpty()) {
        if (Shown(find_, *rt_, "closeBagSell")) {
          hands_.Tap("closeBagSell");
          return true;
        }
        to(Step::Idle);
        return true;
      }
      if (now_ - fp.since > 6) {
        Say("the bag-sell panel did not sell the bag; leaving it");
        if (Shown(find_, *rt_, "closeBagSell")) hands_.Tap("closeBagSell");
        to(Step::Idle);
        return true;
      }
      if (!Shown(find_, *rt_, "bagSellNowButton")) {
        hands_.Tap("bagSellButton");
        return true;
      }
      // The kinds that fetch three quarters more at auction go there, while no lot runs.
      int rare = bag->GetOreCount(game::ObjectType::ring) + bag->GetOreCount(game::ObjectType::clock) +
                 bag->GetOreCount(game::ObjectType::coin);
      if (rare * 2 >= bag->currentCount && auction->itemsData.items.empty()) {
        hands_.Tap("bagAuctionButton");
      } else {
        Say("sold " + std::to_string(bag->currentCount) + " ores at once");
        hands_.Tap("bagSellNowButton");
      }
      return true;
    }
  }
  return false;
}

}  // namespace app
