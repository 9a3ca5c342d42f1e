// The ad layer's per-request work, each goal at most 50 us: building a bid request, reading a
// response with one bid (a native answer, with notice addresses), and the side-by-side decision
// (the tier for a price, and the choice of the ad for a rewarded request). Per frame: the whole
// ad layer (facade, view, both networks over HTTP to the exchange on 127.0.0.1, the decoder) with
// every ad loaded, at most 20 us; and the main thread's part of a picture's decode (handing the
// bytes over, the polls until the picture comes back), no frame of it over 20 ms. The banner and the native overlay's own frame, at most 20 us.
#include "GameplayBench.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "scenes/RemoteConfig.h"
#include "services/AdView.h"
#include "services/AdsManager.h"
#include "services/BannerView.h"
#include "services/NativeOverlay.h"
#include "services/ads/HouseCreative.h"
#include "services/ads/ImageDecoder.h"
#include "services/ads/OpenRtb.h"
#include "services/ads/SideBySide.h"
#include "tools/ad_exchange/ExchangeServer.h"
#include "tools/ad_exchange/PngWrite.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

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

void BM_AdsFrameAllLoaded(benchmark::State& state) {
  auto store = engine::PrefStore::InMemory();
  engine::SetPrefs(store.get());
  {
    tools::ExchangeServer server(ReadHouseCatalog(R"({"default": {"price": 3, "fill": 1},
      "creatives": [{"id": "dig", "title": "Dig deeper"}]})"), 1);
    server.Start(0);
    engine::Runtime rt;
    rt.persistentScene().CreateObject("HttpClient")->AddComponent<engine::net::HttpClient>();
    services::AdsManager* ads = scenes::AddAds(rt.persistentScene());
    auto* view = rt.persistentScene().Find("AdsControl")->GetComponent<services::AdView>();
    rt.Frame(1 / 60.f);
    nlohmann::json m = {{"TypeMediation", 1}, {"IdFA", "s_fa"}, {"IdRW", "s_rw"}, {"IdOpenAds", "s_open"},
                        {"DataAdmobAutoFloorFA", {{"ListManualID", {{{"Id", "f_fa"}, {"Value", 2}}}}}},
                        {"DataAdmobAutoFloorRW", {{"ListManualID", {{{"Id", "f_rw"}, {"Value", 2}}}}}},
                        {"rtbFirstUrl", server.AuctionUrl()}, {"rtbSecondUrl", server.AuctionUrl()}};
    ads->ReInitAllData(m.dump());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto loaded = [&] {
      return ads->router().InterstitialReady() && ads->router().RewardedReady() && ads->router().AppOpenReady() &&
             ads->tiers().count("f_fa") && ads->tiers().at("f_fa").filled && ads->tiers().count("f_rw") &&
             ads->tiers().at("f_rw").filled;
    };
    while (!loaded() && std::chrono::steady_clock::now() < end) {
      rt.Frame(1 / 60.f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!loaded()) {
      state.SkipWithError("the ads did not load from the exchange");
    } else {
      for (auto _ : state) {
        ads->Update();
        view->Update();
      }
    }
  }
  engine::SetPrefs(nullptr);
}
BENCHMARK(BM_AdsFrameAllLoaded)->Unit(benchmark::kMicrosecond);

// A 2048x2048 picture, the largest an ad may bring: the worker takes tens of milliseconds over
// it; the frames meanwhile only look whether it is done.
void BM_AdsFrameWhileAPictureDecodes(benchmark::State& state) {
  services::ads::HouseCreative c{"big", "Big", {40, 28, 20}, {230, 170, 60}, {255, 255, 255}};
  const std::string png = tools::EncodePng(2048, 2048, services::ads::RenderCreative(c, 2048, 2048));
  services::ads::ImageDecoder decoder;
  double worstMs = 0, decodeMs = 0;
  std::vector<double> worsts;  // each decode's slowest frame
  std::int64_t frames = 0;
  for (auto _ : state) {
    bool done = false;
    const auto begin = std::chrono::steady_clock::now();
    double worst = 0;
    auto timed = [&](auto&& f) {
      const auto t = std::chrono::steady_clock::now();
      f();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
      worst = std::max(worst, ms);
    };
    // The picture is kept, as a loaded ad keeps it; it is freed when the ad is done with.
    std::shared_ptr<const services::ads::Picture> kept;
    timed([&] {
      decoder.Submit(png, [&](services::ads::DecodeResult r) {
        kept = std::move(r.picture);
        done = kept != nullptr;
      });
    });
    while (!done && decoder.pending() > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the rest of a frame
      timed([&] { decoder.Poll(); });
      ++frames;
    }
    if (!done) state.SkipWithError("the picture did not decode");
    decodeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    worstMs = std::max(worstMs, worst);
    worsts.push_back(worst);
    state.SetIterationTime(worst / 1000);
  }
  std::sort(worsts.begin(), worsts.end());
  state.counters["worst_frame_ms"] = worstMs;
  state.counters["median_worst_frame_ms"] = worsts.empty() ? 0 : worsts[worsts.size() / 2];
  state.counters["decode_ms"] = decodeMs / static_cast<double>(state.iterations());
  state.counters["frames_per_decode"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AdsFrameWhileAPictureDecodes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
