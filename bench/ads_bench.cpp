// The ad layer's per-request work, each goal at most 50 us: building a bid request, reading a
// response with one bid (a native answer, with notice addresses), and the side-by-side decision
// (the tier for a price, and the choice of the ad for a rewarded request).
#include "GameplayBench.h"
#include "engine/ui/Ui.h"
#include "services/AdsManager.h"
#include "services/BannerView.h"
#include "services/NativeOverlay.h"
#include "services/ads/OpenRtb.h"
#include "services/ads/SideBySide.h"

#include <benchmark/benchmark.h>

namespace {

using namespace services::ads;

rtb::RequestSpec Spec() {
  rtb::RequestSpec s;
  s.id = "auction-123456";
  s.format = AdFormat::Rewarded;
  s.tagid = "ca-app-pub-0000000000000000/1234567890";
  s.floor = 4.25;
  s.w = 1280;
  s.h = 720;
  s.native = true;
  s.tmaxMs = 800;
  s.app = {"com.example.undercell", "Undercell", "1.4.2"};
  return s;
}

void BM_AdsBuildRequest(benchmark::State& state) {
  const rtb::RequestSpec s = Spec();
  for (auto _ : state) benchmark::DoNotOptimize(rtb::BuildRequest(s));
}
BENCHMARK(BM_AdsBuildRequest);

void BM_AdsParseOneBid(benchmark::State& state) {
  const std::string body =
      R"({"id":"auction-123456","cur":"USD","seatbid":[{"seat":"house","bid":[{"id":"h1","impid":"1","price":6.5,)"
      R"("crid":"dig_deeper","adm":"{\"native\":{\"ver\":\"1.2\",\"assets\":[{\"id\":1,\"title\":{\"text\":\"Dig deeper: the drill is waiting\"}},)"
      R"({\"id\":2,\"img\":{\"url\":\"https://cdn.example.test/creatives/dig_deeper_1280x720.png\",\"w\":1280,\"h\":720}}]}}",)"
      R"("nurl":"https://exchange.example.test/notice/win?auction=${AUCTION_ID}&price=${AUCTION_PRICE}",)"
      R"("burl":"https://exchange.example.test/notice/billing?auction=${AUCTION_ID}&price=${AUCTION_PRICE}",)"
      R"("lurl":"https://exchange.example.test/notice/loss?auction=${AUCTION_ID}&reason=${AUCTION_LOSS}"}]}]})";
  const rtb::RequestSpec s = Spec();
  for (auto _ : state) {
    rtb::ParseResult r = rtb::ParseResponse(200, body, s);
    if (!r.bid) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_AdsParseOneBid);

void BM_AdsSideBySideDecision(benchmark::State& state) {
  std::vector<TierId> tiers;
  for (int i = 0; i < 12; ++i) tiers.push_back({"tier-" + std::to_string(i), 0.5 + i * 0.75});
  const TierId bench{"bench", 3.0};
  double price = 0.8;
  for (auto _ : state) {
    const TierId* t = ChooseTierWithBenchmark(tiers, bench, price + 0.5);
    const RewardedChoice c = ChooseRewarded({price}, {t->value}, {price * 1.3}, {2.0}, 1);
    benchmark::DoNotOptimize(c);
    price = price > 8 ? 0.8 : price + 0.37;
  }
}
BENCHMARK(BM_AdsSideBySideDecision);

// The banner strip and the native overlay on the gameplay HUD, both in sight: what their own
// per-frame work costs (the banner's state and the strip it keeps clear on every canvas under
// it; the overlay's panel check, its loader's timers and its age check). Goal: at most 20 us.
void BM_AdsBannerAndOverlayFrame(benchmark::State& state) {
  bench::WithGameplay(state, 16, [&](engine::Runtime& rt) {
    rt.Frame(1.f / 60.f);
    auto* ads = services::AdsManager::instance;
    auto* banner = rt.activeScene()->FindObjectOfType<services::BannerView>();
    auto* overlay = rt.activeScene()->FindObjectOfType<services::NativeOverlay>();
    if (!ads || !banner || !overlay || !overlay->loader) return state.SkipWithError("no ad layer in the scene");
    ads->InitDataStructAds(R"({"ConfigBanner": {"IsShow": true, "TimeShow": 0}})");
    ads->ShowFirstBanner();
    overlay->loader->Configure(services::NativeOverlay::Checked({true, 3600, {"house_native"}}));
    for (int i = 0; i < 120 && !(banner->visible() && overlay->visible()); ++i) rt.Frame(1.f / 60.f);
    if (!banner->visible() || !overlay->visible()) return state.SkipWithError("the banner or the overlay never showed");
    for (auto _ : state) {
      banner->Update();
      banner->LateUpdate();
      overlay->LateUpdate();
    }
  });
}
BENCHMARK(BM_AdsBannerAndOverlayFrame)->Unit(benchmark::kMicrosecond);

// The layout of every HUD element (what the renderer and the hit test compute each frame),
// without (0) and with (1) a banner strip kept clear: the price of making room for it.
void BM_HudLayoutWithBannerStrip(benchmark::State& state) {
  bench::WithGameplay(state, 16, [&](engine::Runtime& rt) {
    rt.Frame(1.f / 60.f);
    std::vector<engine::ui::RectWidget*> widgets;
    for (auto& o : rt.activeScene()->objects())
      if (auto* w = o->GetComponent<engine::ui::RectWidget>()) widgets.push_back(w);
    rt.activeScene()->Each<engine::ui::Canvas>([&](engine::ui::Canvas* c) {
      c->keepClear = state.range(0) ? engine::ui::Canvas::Strip{320, 960, 100} : engine::ui::Canvas::Strip{};
    });
    for (auto _ : state)
      for (auto* w : widgets) benchmark::DoNotOptimize(w->ScreenRect());
    state.counters["widgets"] = static_cast<double>(widgets.size());
  });
}
BENCHMARK(BM_HudLayoutWithBannerStrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
