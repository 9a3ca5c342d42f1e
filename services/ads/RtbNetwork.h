#pragma once
// An OpenRTB exchange over HTTP as an ad network: each load is one bid request POSTed to the
// exchange's auction address through the game's HTTP client, with the request's `tmax` as the
// whole transfer's timeout and a size cap on the answer; the answer is read by the codec. A
// loaded ad's notices go back to the exchange as GETs: the win notice when it is shown, the
// billing notice at its impression, the loss notice when it is dropped unshown.
#include "services/ads/OpenRtb.h"

#include <deque>
#include <memory>

namespace engine::net {
class HttpClient;
}

namespace services::ads {

struct RtbEndpoint {
  std::string name{};          // the network's name in logs and on its ads
  std::string auctionUrl{};    // http(s)://host/path
  int tmaxMs = 1000;
  std::size_t maxBytes = rtb::kMaxResponseBytes;
  rtb::AppInfo app{};
  int w = 0, h = 0;            // the screen, for full-screen formats; banners are 320x50
  bool native = true;          // also accept a native (title + image) answer
};

class RtbNetwork : public IAdNetwork {
 public:
  RtbNetwork(engine::net::HttpClient* http, RtbEndpoint endpoint);
  ~RtbNetwork() override;  // cancels the bid requests in flight; their loads never complete

  void Load(const LoadRequest& request, std::function<void(LoadOutcome)> done) override;
  // Completes the loads that could not even be sent (no client, no address). The HTTP client's
  // own Poll completes the rest.
  void Poll();

  const RtbEndpoint& endpoint() const { return endpoint_; }
  std::size_t inFlight() const { return inFlight_.size(); }

 private:
  void Finish(std::uint64_t token, const rtb::RequestSpec& spec, int status, const std::string& body,
              const std::string& error, std::function<void(LoadOutcome)> done);

  engine::net::HttpClient* http_;
  RtbEndpoint endpoint_;
  std::uint64_t auctions_ = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> inFlight_;  // (token, HTTP request id)
  std::deque<std::function<void()>> unsent_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace services::ads
