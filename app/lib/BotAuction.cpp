#include "app/lib/Autoplay.h"

#include "game/flow/FlowManager.h"
#include "game/npc/Guard.h"
#include "game/state/EnergyManager.h"
#include "game/trade/AuctionManager.h"
#include "game/underground/InventoryManager.h"

#include <algorithm>
#include <string>

namespace app {
namespace {

bool Shown(BotLookup& find, engine::Runtime& rt, const char* control) {
  auto* o = find.Control(rt, control);
  return o && o->activeInHierarchy();
}

// Game minutes of the guard's countdown a trip needs left: the way down, a few strikes, the way
// back, and the tidying that follows.
constexpr float kCalmAhead = 45;
// Energy for a few strikes; with less a trip brings nothing back.
constexpr float kTripEnergy = 3;

// Long before the guard's next round, with him away: the tool out and the box open are safe.
bool Calm() {
  auto* f = game::FlowManager::instance;
  if (!f || !f->isCountingEvent || f->currentTimeEvent != game::TimeDurationEventName::guardback || f->toLunch)
    return false;
  auto* guard = dynamic_cast<game::Guard*>(f->guard.get());
  if (guard && guard->gameObject()->activeInHierarchy()) return false;
  return f->timeEventDuration - f->eventTime > kCalmAhead;
}

// The lot that ends first: its time left, or a negative number when none runs.
float SoonestEnd(const game::AuctionManager& a) {
  float soonest = -1;
  for (const auto& [key, lot] : a.itemsData.items) {
    float left = a.SecondsLeft(key);
    if (soonest < 0 || left < soonest) soonest = left;
  }
  return soonest;
}

}  // namespace

bool Autoplay::AuctionErrand() {
  auto* auction = find_.One<game::AuctionManager>(*rt_);
  auto* bag = game::InventoryManager::Instance;
  if (!auction || !bag) return false;
  BotAuction& e = auction_;
  auto to = [&](BotAuction::Step s) {
    hands_.ReleaseAll();
    e.step = s;
    e.since = now_;
  };
  // A tap runs over two frames: it ends before anything else is looked at.
  if (hands_.tapping()) return hands_.Tap(hands_.held().c_str()) || true;
  // Dug down to no energy: the refill offer is turned down (the trip was for ores, not a refill).
  if (e.step != BotAuction::Step::Idle && Shown(find_, *rt_, "closeRefillButton")) {
    hands_.ReleaseAll();
    hands_.Tap("closeRefillButton");
    return true;
  }
  switch (e.step) {
    case BotAuction::Step::Idle: {
      if (Danger()) return false;  // the guard comes first; a panel open now would hide the use control
      float soonest = SoonestEnd(*auction);
      if (soonest >= 0 && soonest <= BotAuction::kCollectAhead) {
        e.lotsBefore = auction->itemsData.items.size();
        to(BotAuction::Step::Collect);
        return true;
      }
      if (e.nextChance < 0) e.nextChance = now_ + BotAuction::kChanceEvery;
      if (now_ < e.nextChance) return false;
      e.nextChance = now_ + BotAuction::kChanceEvery;
      if (!auction->itemsData.items.empty() || std::uniform_real_distribution<double>(0, 1)(e.gen) >= 0.5) return false;
      auto* energy = game::EnergyManager::Instance;
      if (!Calm() || !energy || energy->currentEnergy < kTripEnergy) return false;
      e.target = std::uniform_int_distribution<int>(2, 4)(e.gen);
      Say("going down for " + std::to_string(e.target) + " ores to put up for auction");
      to(BotAuction::Step::Dig);
      return true;
    }
    case BotAuction::Step::Dig: {
      bool enough = bag->currentCount >= std::min(e.target, bag->totalCapacity);
      auto* energy = game::EnergyManager::Instance;
      bool spent = !energy || energy->currentEnergy < kTripEnergy - 1;
      if (enough || spent || !Calm() || now_ - e.since > BotAuction::kTripLimit) {
        to(BotAuction::Step::Back);
        return true;
      }
      if (!NeedTool() || !MoveBox(true) || !CrawlIn()) return true;
      if (!CollectOres()) return true;
      DigOnce();  // nothing in sight: dig a little and look again
      return true;
    }
    case BotAuction::Step::Back:
      if (!CrawlBack()) return true;
      if (bag->IsEmpty()) Say("came back with nothing to put up for auction");
      to(BotAuction::Step::Tidy);
      return true;
    case BotAuction::Step::Tidy:
      // The hole covered, the dirt flushed and the tool hidden before anything else: a trip
      // leaves more to tidy than the guard's warning leaves time for. The box first: pushed
      // aside it stands between the body and the toilet.
      if (!MoveBox(false) || !Tidy()) return true;
      to(BotAuction::Step::Put);
      return true;
    case BotAuction::Step::Put:
      hands_.Stop();
      if (bag->IsEmpty() && !Shown(find_, *rt_, "closeAuction")) {
        e.step = BotAuction::Step::Idle;
        return true;
      }
      if (Shown(find_, *rt_, "closeAuction")) {
        Say("put " + std::to_string(auction->itemsData.items.size()) + " lot(s) up for auction, " +
            std::to_string(auction->Pending()) + "$ in all");
        hands_.Tap("closeAuction");
        e.step = BotAuction::Step::Idle;
        return true;
      }
      if (now_ - e.since > BotAuction::kPanelLimit) {
        Say("the bag-sell panel did not put the bag up for auction; leaving it");
        if (Shown(find_, *rt_, "closeBagSell")) hands_.Tap("closeBagSell");
        e.step = BotAuction::Step::Idle;
        return true;
      }
      hands_.Tap(Shown(find_, *rt_, "bagAuctionButton") ? "bagAuctionButton" : "bagSellButton");
      return true;
    case BotAuction::Step::Collect: {
      hands_.Stop();
      bool paid = auction->itemsData.items.size() < e.lotsBefore;
      if (Shown(find_, *rt_, "closeAuction")) {
        if (paid || now_ - e.since > BotAuction::kPanelLimit) {
          Say("auction: " + std::to_string(auction->paidThisRun) + "$ paid so far, " +
              std::to_string(auction->itemsData.items.size()) + " lot(s) still running");
          hands_.Tap("closeAuction");
          e.step = BotAuction::Step::Idle;
        }
        return true;
      }
      if (paid || now_ - e.since > BotAuction::kPanelLimit + 2) {
        e.step = BotAuction::Step::Idle;
        return true;
      }
      hands_.Tap("auctionButton");
      return true;
    }
  }
  return false;
}

}  // namespace app
