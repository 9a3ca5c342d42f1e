// ad_exchange: the house exchange on 127.0.0.1 (see tools/ad_exchange/ExchangeServer.h).
//   ad_exchange --port N [--data FILE] [--seed N] [--fill F] [--price TAG=CPM]... [--latency-ms N]
//               [--fault none|500|garbage|timeout|huge|types] [--seconds S]
// Port 0 takes any free port; the line "listening on http://127.0.0.1:PORT/openrtb2/auction"
// names it. Runs until SIGINT/SIGTERM or for S seconds.
#include "engine/core/Log.h"
#include "services/ads/HouseExchange.h"
#include "tools/ad_exchange/ExchangeServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The handler only sets this flag, since little else is allowed in a signal handler; main's loop
// sees it and does the real shutdown.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

int Usage(const char* why) {
  std::fprintf(stderr, "ad_exchange: %s\nusage: ad_exchange --port N [--data FILE] [--seed N] [--fill F] "
                       "[--price TAG=CPM]... [--latency-ms N] [--fault none|500|garbage|timeout|huge|types] [--seconds S]\n",
               why);
  return 2;
}

// Accepts the text only when strtod consumes all of it: "2.5" passes, while "2.5x" and an empty
// string fail. `out` is written even on failure.
bool Number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  int port = -1;
  std::string data = UC_HOUSE_ADS_DEFAULT;
  // A fill of -1 means the option was not given, so an explicit --fill 0 still takes effect; 0
  // seconds means no time limit.
  double seed = 1, fill = -1, latencyMs = 0, seconds = 0;
  tools::ExchangeFault fault = tools::ExchangeFault::None;
  std::vector<std::pair<std::string, double>> prices;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    double n = 0;
    // Steps over the option's value. It stands last in each condition, so a value that fails its
    // check is not consumed and the chain falls through to the error branch.
    auto need = [&](bool ok) { return ok ? (++i, true) : false; };
    if (a == "--port" && v && Number(v, n) && n >= 0 && n < 65536 && need(true)) port = static_cast<int>(n);
    else if (a == "--data" && v && need(true)) data = v;
    else if (a == "--seed" && v && Number(v, seed) && need(true)) {}
    else if (a == "--fill" && v && Number(v, fill) && fill >= 0 && fill <= 1 && need(true)) {}
    else if (a == "--latency-ms" && v && Number(v, latencyMs) && latencyMs >= 0 && need(true)) {}
    else if (a == "--seconds" && v && Number(v, seconds) && seconds >= 0 && need(true)) {}
    else if (a == "--fault" && v && tools::ParseFault(v, fault) && need(true)) {}
    else if (a == "--price" && v && need(true)) {
      const std::string kv = v;
      // Splits at the first '=': "banner=2.5" prices the tag "banner" at 2.5, and "=2.5" is
      // refused for its empty tag.
      const auto eq = kv.find('=');
      double cpm = 0;
      if (eq == std::string::npos || eq == 0 || !Number(kv.c_str() + eq + 1, cpm) || cpm < 0)
        return Usage(("bad --price (TAG=CPM): " + kv).c_str());
      prices.emplace_back(kv.substr(0, eq), cpm);
    } else {
      return Usage(("bad argument: " + a).c_str());
    }
  }
  if (port < 0) return Usage("--port is required (0: any free port)");

  std::ifstream in(data);
  if (!in) return Usage(("cannot read " + data).c_str());
  std::stringstream text;
  text << in.rdbuf();
  services::ads::HouseCatalog catalog = services::ads::ReadHouseCatalog(text.str());
  for (auto& [tag, cpm] : prices) {
    auto it = catalog.tags.find(tag);
    // Starts from the tag's own rule, or the defaults for a tag the catalog lacks, so that only
    // the price changes. With a tag given twice, the last price wins.
    services::ads::TagRule rule = it != catalog.tags.end() ? it->second : catalog.defaults;
    rule.price = cpm;
    catalog.tags[tag] = rule;
  }

  tools::ExchangeServer server(catalog, static_cast<std::uint64_t>(seed));
  if (server.Start(port) == 0) return 1;
  // These settings follow Start because Start builds the exchange from the plain catalog and would
  // discard an earlier fill override.
  server.SetFault(fault);
  server.SetLatency(latencyMs / 1000);
  if (fill >= 0) server.SetFill(fill);
  std::printf("listening on %s (fault %s, %zu tags priced)\n", server.AuctionUrl().c_str(), tools::FaultName(fault),
              catalog.tags.size());
  // Output to a pipe is buffered, so without the flush a program waiting for this line might not
  // see it while the server runs.
  std::fflush(stdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  const auto start = std::chrono::steady_clock::now();
  while (!stopRequested) {
    // Both the flag and the time limit are checked about every 50 ms, so the exit can come that
    // much late.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (seconds > 0 && std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds)) break;
  }
  server.Stop();
  return 0;
}
