#include "services/ads/RtbNetwork.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

#include <fmt/format.h>

#include <algorithm>

namespace services::ads {

namespace {
constexpr double kNoticeTimeoutSeconds = 5;
constexpr std::size_t kNoticeMaxBytes = 16 * 1024;
}  // namespace

RtbNetwork::RtbNetwork(engine::net::HttpClient* http, RtbEndpoint endpoint) : http_(http), endpoint_(std::move(endpoint)) {
  if (!http_) engine::log::Error("ads: network '{}' has no HTTP client; its loads all fail", endpoint_.name);
}

RtbNetwork::~RtbNetwork() {
  if (http_)
    for (auto [token, id] : inFlight_) http_->Cancel(id);
}

void RtbNetwork::Load(const LoadRequest& request, std::function<void(LoadOutcome)> done) {
  rtb::RequestSpec spec;
  spec.id = fmt::format("{}-{}", endpoint_.name, ++auctions_);
  spec.format = request.format;
  spec.tagid = request.unit;
  spec.floor = request.floor;
  spec.tmaxMs = std::max(1, endpoint_.tmaxMs);
  spec.app = endpoint_.app;
  spec.native = request.native || (endpoint_.native && request.format != AdFormat::Banner);
  if (request.format == AdFormat::Banner && !request.native) spec.w = 320, spec.h = 50;
  else spec.w = endpoint_.w, spec.h = endpoint_.h;

  if (!http_ || endpoint_.auctionUrl.empty()) {
    const std::string why = !http_ ? "no HTTP client" : "no auction address";
    engine::log::Error("ads: network '{}' cannot load '{}': {}", endpoint_.name, request.unit, why);
    unsent_.push_back([done = std::move(done), why] { done(LoadOutcome{std::nullopt, why}); });
    return;
  }
  engine::net::Request r;
  r.method = "POST";
  r.url = endpoint_.auctionUrl;
  r.headers = {{"Content-Type", "application/json"}, {"x-openrtb-version", "2.6"}};
  r.body = rtb::BuildRequest(spec);
  r.timeoutSeconds = spec.tmaxMs / 1000.0;
  r.maxBytes = endpoint_.maxBytes;
  r.maxRedirects = 0;
  const std::uint64_t token = auctions_;
  std::weak_ptr<int> alive = alive_;
  const engine::net::RequestId id =
      http_->Send(std::move(r), [this, alive, token, spec, done = std::move(done)](const engine::net::Response& res) {
        if (alive.expired()) return;
        Finish(token, spec, res.ok ? res.status : 0, res.body, res.ok ? std::string() : res.error, done);
      });
  inFlight_.emplace_back(token, id);
}

void RtbNetwork::Finish(std::uint64_t token, const rtb::RequestSpec& spec, int status, const std::string& body,
                        const std::string& error, std::function<void(LoadOutcome)> done) {
  std::erase_if(inFlight_, [token](const auto& p) { return p.first == token; });
  LoadOutcome outcome;
  if (!error.empty()) {
    outcome.reason = error;
  } else {
    rtb::ParseResult parsed = rtb::ParseResponse(status, body, spec);
    if (!parsed.bid) {
      outcome.reason = parsed.reason;
    } else {
      const rtb::Bid bid = std::move(*parsed.bid);
      Ad ad;
      ad.format = spec.format;
      ad.unit = spec.tagid;
      ad.network = endpoint_.name;
      ad.cpm = bid.price;
      ad.creative = bid.creative;
      ad.notices = bid.notices;
      std::weak_ptr<int> alive = alive_;
      ad.notify = [this, alive, bid, auction = spec.id](Notice n, const Ad& a, int lossCode) {
        if (alive.expired() || !http_) return;
        const std::string& url = n == Notice::Win ? a.notices.win : n == Notice::Billing ? a.notices.billing : a.notices.loss;
        if (url.empty()) return;
        if (!url.starts_with("http://") && !url.starts_with("https://")) {
          engine::log::Warn("ads: network '{}' sent a notice address that is not http(s); not fired", endpoint_.name);
          return;
        }
        engine::net::Request r;
        r.url = rtb::SubstituteMacros(url, bid, auction, a.cpm, lossCode);
        r.timeoutSeconds = kNoticeTimeoutSeconds;
        r.maxBytes = kNoticeMaxBytes;
        http_->Send(std::move(r), [](const engine::net::Response&) {});  // the client logs a failure
      };
      outcome.ad = std::move(ad);
    }
  }
  if (!outcome.ad) engine::log::Info("ads: network '{}' has no ad for '{}': {}", endpoint_.name, spec.tagid, outcome.reason);
  if (done) done(std::move(outcome));
}

void RtbNetwork::Poll() {
  for (std::size_t n = unsent_.size(); n > 0 && !unsent_.empty(); --n) {
    auto f = std::move(unsent_.front());
    unsent_.pop_front();
    f();
  }
}

}  // namespace services::ads
