#pragma once
// The house exchange over HTTP on 127.0.0.1, for tests and for trying the ad layer by hand:
//   POST /openrtb2/auction   a bid request; answered by the house exchange, or by the fault set
//   GET  /notice/win|billing|loss?...   a notice, recorded
//   GET  /requests           every request body and notice so far, as JSON
//   GET  /creative/<id>      the creative's picture, a 640x360 PNG (recorded as "creative")
//   POST /control            {"fault": "...", "latency_ms": N, "fill": F} changes the behaviour
// Faults: "none", "500", "garbage" (not JSON), "timeout" (no answer for 30 s), "huge" (a 4 MiB
// body), "types" (a bid whose members have the wrong types); and of the pictures, with bids as
// usual: "badimage" (bytes that are no image), "hugeimage" (a PNG header of 20000x20000).
#include "services/ads/HouseExchange.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace tools {

enum class ExchangeFault { None, Http500, Garbage, Timeout, Huge, WrongTypes, BadImage, HugeImage };
bool ParseFault(const std::string& name, ExchangeFault& out);
const char* FaultName(ExchangeFault f);

struct ExchangeRecord {
  std::string kind;  // "auction", "win", "billing", "loss", "creative"
  std::string body;  // the request body (auction) or the notice's path and query
};

class ExchangeServer {
 public:
  ExchangeServer(services::ads::HouseCatalog catalog, std::uint64_t seed);
  ~ExchangeServer();
  ExchangeServer(const ExchangeServer&) = delete;
  ExchangeServer& operator=(const ExchangeServer&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port) and serves on a thread of its own. Returns the
  // port, or 0 (with an error line) when it cannot bind.
  int Start(int port);
  void Stop();
  int port() const { return port_; }
  // The auction address to put in a configuration.
  std::string AuctionUrl() const;

  void SetFault(ExchangeFault f);
  void SetLatency(double seconds);
  // Overrides every tag's fill rate (< 0: the catalog's again).
  void SetFill(double fill);

  std::vector<ExchangeRecord> Records() const;

 private:
  void HandleAuction(const std::string& body, int& status, std::string& out, std::string& type);
  void HandleCreative(const std::string& id, int& status, std::string& out);
  // Sleeps up to `seconds`, less when the server stops.
  void Wait(double seconds);

  services::ads::HouseCatalog catalog_;
  std::uint64_t seed_;
  std::unique_ptr<services::ads::HouseExchange> exchange_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false;
  ExchangeFault fault_ = ExchangeFault::None;
  double latency_ = 0;
  std::vector<ExchangeRecord> records_;
};

}  // namespace tools
