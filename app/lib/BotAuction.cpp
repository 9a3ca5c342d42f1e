#include "app/lib/Autoplay.h"

#include "game/trade/AuctionManager.h"

#include <string>

namespace app {
namespace {

bool Shown(BotLookup& find, engine::Runtime& rt, const char* control) {
  auto* o = find.Control(rt, control);
  return o && o->activeInHierarchy();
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
  if (!auction) return false;
  BotAuction& e = auction_;
  auto to = [&](BotAuction::Step s) {
    hands_.ReleaseAll();
    e.step = s;
    e.since = now_;
  };
  // A tap of its own runs over two frames: it ends before anything else is looked at.
  if (e.step != BotAuction::Step::Idle && hands_.tapping()) return hands_.Tap(hands_.held().c_str()) || true;
  switch (e.step) {
    case BotAuction::Step::Idle: {
      if (Danger()) return false;  // the guard comes first; a panel open now would hide the use control
      float soonest = SoonestEnd(*auction);
      if (soonest >= 0 && soonest <= BotAuction::kCollectAhead) {
        e.lotsBefore = auction->itemsData.items.size();
        to(BotAuction::Step::Collect);
        return true;
      }
      return false;
    }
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
