#include "app/lib/Autoplay.h"

#include "game/flow/FlowManager.h"
#include "game/npc/ObjectToBuy.h"
#include "game/npc/Prisoner.h"
#include "game/npc/TriggerPrison.h"
#include "game/player/PlayerDigger.h"
#include "game/state/CurrencyManager.h"
#include "game/trade/UpdateThings.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

namespace app {
namespace {

using U = game::UpdateThingsType;

// The tracks bought at the prisoners' own doors (the bars' traders and the cook are elsewhere).
bool AtDoor(U track) { return track == U::bag || track == U::max_energy || track == U::shoes; }

int NextPrice(const game::Prisoner& p) {
  int i = game::Prisoner::GetUpdated(p.typeUpdate);
  if (i < 0 || i >= static_cast<int>(p.objectToBuys.size()) || !p.objectToBuys[static_cast<size_t>(i)]) return -1;
  return p.objectToBuys[static_cast<size_t>(i)]->properties().price;
}

// The next shovel level's price, kept back from the doors: the shovel is what widens the pocket
// at the bottom of the ground, where a narrow one stops uncovering anything; the rest is paid
// for by what it digs up.
int ShovelFirst(const game::UpdateThings* u) {
  if (!u) return 0;
  int i = game::UpdateThings::GetUpdated(game::TypeThings::shovel);
  return i >= 0 && i < static_cast<int>(u->shovelProperties.size()) ? u->shovelProperties[static_cast<size_t>(i)].price : 0;
}

}  // namespace

bool Autoplay::FreePlayDoors() {
  auto* f = game::FlowManager::instance;
  auto* wallet = game::CurrencyManager::Instance;
  BotDoors& d = doors_;
  if (!f || !wallet || f->isRunning) return false;
  bool open = f->isCountingEvent && f->currentTimeEvent == game::TimeDurationEventName::lunch;
  if (!open) {
    if (d.track >= 0) hands_.ReleaseAll();
    d.track = -1;
    return false;
  }
  if (d.day != f->dayCount) {
    BotDoors fresh;
    std::copy(std::begin(d.misses), std::end(d.misses), std::begin(fresh.misses));
    d = fresh;
    d.day = f->dayCount;
  }
  // The tray first (its step says when it is done with).
  if (d.done || free_.lunchDay != f->dayCount || !free_.ate) return false;
  float left = f->timeEventDuration - f->eventTime;
  int money = wallet->currentMoney;
  // Nothing (more) to buy at the doors this lunch; the hands are let go only if they were ours.
  auto finish = [&](const std::string& why) {
    if (why.empty() && d.track < 0) {
      d.done = true;
      return false;
    }
    Say(why);
    hands_.ReleaseAll();
    d.done = true;
    d.track = -1;
    tradeMoney_ = -1;
    return true;
  };
  if (d.track < 0) {
    if (now_ < d.nextAt) return true;  // the last item still on its way to the hands
    // Down the shaft or on its way there: free play brings the bot up first.
    if (InCrawlSpace() || free_.step != BotFreePlay::Step::Idle) return false;
    if (left < BotDoors::kLunchAhead) return finish("");
    // At the bell the prisoners are still leaving their cells: called then, a trade got nowhere.
    if (f->eventTime < BotDoors::kLunchBegun) return false;
    // The cheapest next level the money covers, with the reserve kept back; a door that got
    // nowhere on earlier days comes after the others.
    game::Prisoner* best = nullptr;
    int bestPrice = 0, bestMisses = 0;
    const int keep = BotFreePlay::kReserve + ShovelFirst(find_.One<game::UpdateThings>(*rt_));
    for (auto* p : find_.All<game::Prisoner>(*rt_)) {
      if (!p->IsPresent() || !AtDoor(p->typeUpdate) || (d.failed >> static_cast<unsigned>(p->typeUpdate) & 1u)) continue;
      int price = NextPrice(*p);
      if (price < 0 || price > money - keep) continue;
      int misses = d.misses[static_cast<unsigned>(p->typeUpdate) % BotDoors::kTracks];
      if (!best || misses < bestMisses || (misses == bestMisses && price < bestPrice))
        best = p, bestPrice = price, bestMisses = misses;
    }
    if (!best) return finish("");
    Say("off to " + best->gameObject()->name + "'s door for his next level (" + std::to_string(bestPrice) + "$)");
    d.track = static_cast<int>(best->typeUpdate);
    d.entered = false;
    d.since = now_;
    tradeMoney_ = -1;
    hands_.ReleaseAll();
  }
  game::Prisoner* trader = nullptr;
  for (auto* p : find_.All<game::Prisoner>(*rt_))
    if (static_cast<int>(p->typeUpdate) == d.track && p->IsPresent()) trader = p;
  if (!trader) return finish("the trader of that door is gone; no more doors this lunch");
  if (now_ - d.since > BotDoors::kTradeLimit) {
    // Another door may still be reachable: this one waits for another day.
    Say("could not buy at " + trader->gameObject()->name + "'s door in time; trying again another day");
    d.failed |= 1u << static_cast<unsigned>(d.track);
    ++d.misses[static_cast<unsigned>(d.track) % BotDoors::kTracks];
    d.track = -1;
    tradeMoney_ = -1;
    hands_.ReleaseAll();
    return true;
  }
  if (InCrawlSpace()) return finish("back in the crawl space; no more doors this lunch");
  // Seated in the canteen he ignores the spot: in, out (he heads home), and Buy walks in again.
  if (trader->currntState == game::PrisonState::sit) {
    std::optional<Box> spot;
    for (auto* t : find_.All<game::TriggerPrison>(*rt_))
      if (t->prison == trader) spot = BoxOf(t->gameObject());
    if (!spot) return finish("no spot calls " + trader->gameObject()->name + " to his door (his TriggerPrison)");
    glm::vec3 c = spot->centre();
    c.y = game::PlayerDigger::instance ? game::PlayerDigger::instance->transform()->position().y : 0.f;
    if (!d.entered) {
      if (hands_.WalkTo({c.x, c.y, c.z}, 0.15f)) d.entered = true;
    } else if (hands_.WalkTo({c.x - BotDoors::kStepOut, c.y, c.z}, 0.15f)) {
      d.entered = false;  // still seated: in again
    }
    return true;
  }
  if (Buy(trader->typeUpdate)) {
    d.misses[static_cast<unsigned>(d.track) % BotDoors::kTracks] = 0;
    // The next one, if the money and the time still cover it, once this level is saved.
    d.track = -1;
    d.nextAt = now_ + BotDoors::kSettle;
    tradeMoney_ = -1;
  }
  return true;
}

}  // namespace app
