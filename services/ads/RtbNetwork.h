#pragma once
// An OpenRTB exchange over HTTP as an ad network: each load is one bid request POSTed to the
// exchange's auction address through the game's HTTP client, with the request's `tmax` as the
// whole transfer's timeout and a size cap on the answer; the answer is read by the codec. A
// loaded ad's notices go back to the exchange as GETs: the win notice when it is shown, the
// billing notice at its impression, the loss notice when it is dropped unshown.
//
// With a decoder, a bid's picture (the native answer's image, or the image address in adm) is
// fetched through the same client and decoded off the main thread before the load completes:
// the ad counts as loaded only with its picture, and a picture that cannot be fetched or decoded
// fails the load (the bid gets its loss notice). Each kind of failure is logged once as a
// warning naming the network, later ones of the same kind only at debug level: the loaders
// above retry for as long as the game runs.
#include "services/ads/OpenRtb.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>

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
  std::size_t maxImageBytes = 2u << 20;
  double imageTimeoutSeconds = 3;
};

class ImageDecoder;

class RtbNetwork : public IAdNetwork {
 public:
  // `decoder` null: a bid's picture is not fetched, the ad carries only its address.
  RtbNetwork(engine::net::HttpClient* http, RtbEndpoint endpoint, ImageDecoder* decoder = nullptr);
  // The client as a link holds it: it may go first (at shutdown), and then reads null.
  RtbNetwork(std::function<engine::net::HttpClient*()> http, RtbEndpoint endpoint, ImageDecoder* decoder);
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
  void FetchPicture(std::uint64_t token, Ad ad, std::function<void(LoadOutcome)> done);
  void Complete(const std::string& unit, LoadOutcome outcome, const std::function<void(LoadOutcome)>& done);
  void Forget(std::uint64_t token);

  std::function<engine::net::HttpClient*()> http_;
  RtbEndpoint endpoint_;
  std::uint64_t auctions_ = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> inFlight_;  // (token, HTTP request id)
  std::deque<std::function<void()>> unsent_;
  ImageDecoder* decoder_;
  std::set<std::string> failuresSeen_;  // kinds already warned about
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace services::ads
