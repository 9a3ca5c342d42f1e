// The game's places that report to analytics, each driven the way its button or handler runs,
// with what reached the analytics link: the right call, with the right position, reason or
// name, once, and nothing when the action itself was refused.
#include "game/flow/FlowManager.h"
#include "game/prison/VendingMachine.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/trade/AuctionManager.h"
#include "game/trade/TableSell.h"
#include "harness/Recorders.h"
#include "harness/SceneHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::RecordingAds;
using testing_support::RecordingAnalytics;
using testing_support::SceneHarness;

struct Place {
  SceneHarness& h;
  RecordingAnalytics& events;
  RecordingAds& ads;
  // Points a component's analytics link (and its ad links, when it has them) at the recorders.
  template <typename C> C* Wire(C* c) {
    EXPECT_NE(c, nullptr);
    if (!c) return nullptr;
    c->analytics = &events;
    if constexpr (requires { c->ads; }) c->ads = &ads;
    if constexpr (requires { c->rewardedAds; }) c->rewardedAds = &ads;
    return c;
  }
};

TEST(AnalyticsCallSites, EachPlaceReportsItsEventOnceAndARefusalNothing) {
  struct Case {
    const char* what;
    int dollars;
    std::function<void(Place&)> act;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"free water after its rewarded ad", 0, [](Place& p) { p.Wire(game::CurrencyManager::Instance)->RWWater(); },
       {"EarnCurrency:more_water"}},
      {"free dollars after their rewarded ad", 0, [](Place& p) { p.Wire(game::CurrencyManager::Instance)->RWDollar(); },
       {"EarnCurrency:more_water"}},
      {"a burger for dollars", 50,
       [](Place& p) {
         auto* e = p.Wire(game::EnergyManager::Instance);
         e->currentEnergy = 1;
         e->DollarRefill();
       },
       {"SpendCurrency:buy_burger"}},
      {"a burger without the dollars", 0,
       [](Place& p) {
         auto* e = p.Wire(game::EnergyManager::Instance);
         e->currentEnergy = 1;
         e->DollarRefill();
       },
       {}},
      {"a soda for dollars", 50, [](Place& p) { p.Wire(p.h.scene().FindObjectOfType<game::VendingMachine>())->BuySoda(); },
       {"SpendCurrency:buy_energy"}},
      {"a soda without the dollars", 0,
       [](Place& p) { p.Wire(p.h.scene().FindObjectOfType<game::VendingMachine>())->BuySoda(); }, {}},
      {"busted with a tool, then the restart", 0,
       [](Place& p) {
         auto* f = p.Wire(&p.h.flow());
         f->Die(game::ReasonDie::tool);
         f->OnClickDie();
       },
       {"ReasonDie:tool", "LoseGame", "StartGame"}},
      {"the table sold to the guard", 0,
       [](Place& p) { p.Wire(p.h.scene().FindObjectOfType<game::TableSell>())->Sell(nullptr); }, {"EarnCurrency:ingame"}},
      {"the auction skipped", 0, [](Place& p) { p.Wire(p.h.scene().FindObjectOfType<game::AuctionManager>())->Skip(); },
       {"EventName:SkipAuction"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorders outlive the scene that points at them.
    RecordingAnalytics events;
    RecordingAds ads;
    ads.reward = RecordingAds::Reward::kAtOnce;
    SceneHarness h([&](engine::PrefStore& prefs) { prefs.SetInt("CurrentDollar", c.dollars); });
    h.Step(3);
    Place place{h, events, ads};
    c.act(place);
    h.Step(2);
    EXPECT_EQ(events.calls, c.calls);
  }
}

}  // namespace
