// The HTTP client is polled every frame on the main thread, whether or not anything is due, so
// a poll with many requests in flight has to cost next to nothing: the goal is at most 50 µs a
// frame with 20 requests waiting on a slow server (start-up fetches configuration, ad creatives
// and analytics at once). Send runs when a service asks, also on the main thread.
// The server is in this process, on 127.0.0.1.
#include "engine/net/HttpClient.h"
#include "tests/harness/LocalServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::net::HttpClient;
using engine::net::Request;
using engine::net::Response;
using testing_support::LocalServer;

void BM_HttpPoll20InFlight(benchmark::State& state) {
  std::atomic<int> arrived{0};
  LocalServer local{[&](httplib::Server& s, LocalServer& self) {
    s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
      ++arrived;
      self.Hold(120s);  // until the benchmark is over
      res.set_content("late", "text/plain");
    });
  }};
  HttpClient http;
  int answered = 0;
  for (int i = 0; i < 20; ++i)
    http.Send(Request{.url = local.Url("/slow"), .timeoutSeconds = 120}, [&](const Response&) { ++answered; });
  // Connected and sent: every request is waiting for its answer.
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (arrived < 20 && std::chrono::steady_clock::now() < end) {
    http.Poll();
    std::this_thread::sleep_for(1ms);
  }
  if (arrived < 20) {
    state.SkipWithError("the local server did not get 20 requests");
    return;
  }
  for (auto _ : state) http.Poll();
  if (answered != 0 || http.inFlight() != 20) state.SkipWithError("a request finished during the benchmark");
  state.counters["in_flight"] = static_cast<double>(http.inFlight());
}
BENCHMARK(BM_HttpPoll20InFlight)->Unit(benchmark::kMicrosecond);

void BM_HttpPollIdle(benchmark::State& state) {
  HttpClient http;
  for (auto _ : state) http.Poll();
}
BENCHMARK(BM_HttpPollIdle)->Unit(benchmark::kMicrosecond);

// Send only hands the request to libcurl: nothing is polled, so nothing goes on the wire. The
// requests are cancelled in batches outside the timing.
void BM_HttpSend(benchmark::State& state) {
  HttpClient http;
  Request r{.method = "POST",
            .url = "http://127.0.0.1:9/collect?key=abc",
            .headers = {{"Content-Type", "application/json"}, {"X-Key", "abc"}},
            .body = std::string(300, 'x')};
  std::vector<engine::net::RequestId> ids;
  ids.reserve(512);
  for (auto _ : state) {
    ids.push_back(http.Send(r, [](const Response&) {}));
    if (ids.size() == 512) {
      state.PauseTiming();
      for (auto id : ids) http.Cancel(id);
      ids.clear();
      state.ResumeTiming();
    }
  }
  for (auto id : ids) http.Cancel(id);
}
BENCHMARK(BM_HttpSend)->Unit(benchmark::kMicrosecond);

}  // namespace
