// Analytics on the frame and on the writer thread. Goals: logging one event costs at most 5 µs on
// the frame (it only moves the event into the in-memory queue; the writer thread commits it), and
// a batch of 500 events, made into records, put in one body and gzip-compressed, at most 5 ms.
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefStore.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/Record.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace services::analytics;

void BM_AnalyticsLogEvent(benchmark::State& state) {
  std::string tmpl = (fs::temp_directory_path() / "uc-analytics-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    state.SkipWithError("cannot make a temp directory");
    return;
  }
  {
    auto prefs = engine::PrefStore::InMemory();
    engine::SetPrefs(prefs.get());
    engine::Runtime rt;
    // The real bound: past it the queue drops its oldest, which is part of the cost too.
    auto* a = rt.persistentScene().CreateObject("Analytics")->AddComponent<Analytics>(
        Settings{.outboxFile = fs::path(tmpl) / "analytics.db"});
    int level = 0;
    for (auto _ : state) {
      a->LogUpgrade("Bag", ++level);
      a->LogButton("run_done");
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["time_per_event"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    rt.Shutdown();
    engine::SetPrefs(nullptr);
  }
  fs::remove_all(tmpl);
}
BENCHMARK(BM_AnalyticsLogEvent)->Unit(benchmark::kMicrosecond);

void BM_AnalyticsBatch500(benchmark::State& state) {
  UuidSource uuids;
  const std::string id = uuids.Next();
  const std::string at = IsoUtc(std::chrono::system_clock::now());
  std::vector<Event> events;
  for (int i = 0; i < 500; ++i) {
    switch (i % 4) {
      case 0: events.push_back({"Mission_complete", {{"mission_step", std::string("interact_pencil")}}}); break;
      case 1: events.push_back({"Upgrade_Bag", {{"Bag", static_cast<long long>(i)}}}); break;
      case 2: events.push_back({"Timeplay", {{"first_timeplay", std::string("_45s")}}}); break;
      default:
        events.push_back({"ad_impression",
                          {{"ad_platform", std::string("admob_sdk")}, {"ad_unit_name", std::string("")},
                           {"ad_format", std::string("")}, {"value", 0.0021 * i}, {"currency", std::string("USD")},
                           {"ad_source", std::string("admob_sdk")}}});
    }
  }
  std::size_t plain = 0, packed = 0;
  for (auto _ : state) {
    std::vector<std::string> records;
    records.reserve(events.size());
    for (const auto& e : events) records.push_back(RecordJson(e, id, uuids.Next(), at));
    std::string body = BatchBody("phc_undercell_local", records);
    std::string gz = Gzip(body);
    plain = body.size();
    packed = gz.size();
    benchmark::DoNotOptimize(gz);
  }
  state.counters["body_bytes"] = static_cast<double>(plain);
  state.counters["gzip_bytes"] = static_cast<double>(packed);
}
BENCHMARK(BM_AnalyticsBatch500)->Unit(benchmark::kMillisecond);

}  // namespace
