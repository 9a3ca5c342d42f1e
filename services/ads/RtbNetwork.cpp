/*
 * Turns each load into an HTTP auction and carries it to its outcome. Load sends the bid request;
 * Finish reads the answer and either completes the load or passes the ad to FetchPicture, which
 * downloads and decodes the image first. Both paths end in Complete, which logs failures and calls
 * the caller back. A per-load token ties these steps to the HTTP request ids, and callbacks held
 * by the client, the decoder or an ad check alive_ before touching the object. Loads that cannot
 * be sent wait for Poll.
 */
#include "services/ads/RtbNetwork.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "services/ads/ImageDecoder.h"

#include <fmt/format.h>

#include <algorithm>

namespace services::ads {

namespace {
constexpr double kNoticeTimeoutSeconds = 5;
constexpr std::size_t kNoticeMaxBytes = 16 * 1024;

bool IsHttp(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }

// "malformed response: id mismatch" and "malformed response: not JSON" are one kind of failure.
std::string KindOf(const std::string& reason) {
  // The text before the first colon is the kind, so "creative: http 404" and "creative: no HTTP
  // client" count as one; a reason without a colon is its own kind.
  const auto colon = reason.find(':');
  return colon == std::string::npos ? reason : reason.substr(0, colon);
}
}  // namespace

RtbNetwork::RtbNetwork(engine::net::HttpClient* http, RtbEndpoint endpoint, ImageDecoder* decoder)
    : RtbNetwork(std::function<engine::net::HttpClient*()>([http] { return http; }), std::move(endpoint), decoder) {}

RtbNetwork::RtbNetwork(std::function<engine::net::HttpClient*()> http, RtbEndpoint endpoint, ImageDecoder* decoder)
    : http_(std::move(http)), endpoint_(std::move(endpoint)), decoder_(decoder) {
  if (!http_()) engine::log::Error("ads: network '{}' has no HTTP client; its loads all fail", endpoint_.name);
}

RtbNetwork::~RtbNetwork() {
  if (auto* http = http_())
    for (auto [token, id] : inFlight_) http->Cancel(id);
}

void RtbNetwork::Load(const LoadRequest& request, std::function<void(LoadOutcome)> done) {
  rtb::RequestSpec spec;
  spec.id = fmt::format("{}-{}", endpoint_.name, ++auctions_);
  // The counter also rises for loads that are never sent, and its value doubles as the token
  // below, so each load's token is distinct.
  spec.format = request.format;
  spec.tagid = request.unit;
  spec.floor = request.floor;
  // A zero or negative setting becomes 1 ms. The same number later sets the transfer's timeout:
  // 1000 ms gives 1.0 s.
  spec.tmaxMs = std::max(1, endpoint_.tmaxMs);
  spec.app = endpoint_.app;
  spec.native = request.native || (endpoint_.native && request.format != AdFormat::Banner);
  if (request.format == AdFormat::Banner && !request.native) spec.w = 320, spec.h = 50;
  else spec.w = endpoint_.w, spec.h = endpoint_.h;

  engine::net::HttpClient* http = http_();
  if (!http || endpoint_.auctionUrl.empty()) {
    // Queued rather than completed here, so on this path the caller's callback does not run inside
    // Load. The queued function needs no alive check because the queue dies with this object.
    const std::string why = !http ? "no HTTP client" : "no auction address";
    // Warned about once, like any other failure: the loaders ask again and again.
    unsent_.push_back([this, unit = request.unit, done = std::move(done), why] {
      Complete(unit, LoadOutcome{std::nullopt, why}, done);
    });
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
      http->Send(std::move(r), [this, alive, token, spec, done = std::move(done)](const engine::net::Response& res) {
        if (alive.expired()) return;
        // A failed transfer passes status 0 and its error text; an empty error is what lets Finish
        // go on to parsing.
        Finish(token, spec, res.ok ? res.status : 0, res.body, res.ok ? std::string() : res.error, done);
      });
  // Recorded only once Send has returned the id, so the answer must come from a later poll, when
  // Forget has an entry to remove.
  inFlight_.emplace_back(token, id);
}

void RtbNetwork::Finish(std::uint64_t token, const rtb::RequestSpec& spec, int status, const std::string& body,
                        const std::string& error, std::function<void(LoadOutcome)> done) {
  // The bid request is over whatever follows; FetchPicture adds the token again with the image
  // request's id.
  Forget(token);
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
      // The ad can outlive this network, so alive is tested before http_ is called. Addresses and
      // price come from the ad passed in; the bid and auction id are the copies kept here.
      ad.notify = [this, alive, bid, auction = spec.id](Notice n, const Ad& a, int lossCode) {
        engine::net::HttpClient* http = alive.expired() ? nullptr : http_();
        if (!http) return;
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
        http->Send(std::move(r), [](const engine::net::Response&) {});  // the client logs a failure
      };
      // Without a decoder, or with an image address that is not http(s), the ad completes below
      // with no picture fetched.
      if (decoder_ && IsHttp(ad.creative.imageUrl)) return FetchPicture(token, std::move(ad), std::move(done));
      outcome.ad = std::move(ad);
    }
  }
  Complete(spec.tagid, std::move(outcome), done);
}

void RtbNetwork::Forget(std::uint64_t token) {
  std::erase_if(inFlight_, [token](const auto& p) { return p.first == token; });
}

void RtbNetwork::Complete(const std::string& unit, LoadOutcome outcome, const std::function<void(LoadOutcome)>& done) {
  if (!outcome.ad) {
    // The text must match the codec's reason exactly. Having no bid is an ordinary answer, so it
    // stays at debug level and is not entered in failuresSeen_.
    if (outcome.reason == "no bid") {
      engine::log::Debug("ads: network '{}' has no bid for '{}'", endpoint_.name, unit);
    } else if (failuresSeen_.insert(KindOf(outcome.reason)).second) {
      engine::log::Warn("ads: network '{}' failed a load of '{}': {}; loads are retried, later failures of this kind "
                        "are logged at debug level",
                        endpoint_.name, unit, outcome.reason);
    } else {
      engine::log::Debug("ads: network '{}' failed a load of '{}': {}", endpoint_.name, unit, outcome.reason);
    }
  }
  if (done) done(std::move(outcome));
}

void RtbNetwork::FetchPicture(std::uint64_t token, Ad ad, std::function<void(LoadOutcome)> done) {
  engine::net::Request r;
  r.url = ad.creative.imageUrl;
  r.timeoutSeconds = endpoint_.imageTimeoutSeconds;
  r.maxBytes = endpoint_.maxImageBytes;
  r.maxRedirects = 2;
  std::weak_ptr<int> alive = alive_;
  // std::function needs copyable captures, and the failure and success paths both need the ad and
  // done, so the callbacks share one copy.
  auto shared = std::make_shared<std::pair<Ad, std::function<void(LoadOutcome)>>>(std::move(ad), std::move(done));
  auto fail = [this, shared](const std::string& why) {
    shared->first.Notify(Notice::Loss, kLossCreativeFiltered);
    Complete(shared->first.unit, LoadOutcome{std::nullopt, "creative: " + why}, shared->second);
  };
  engine::net::HttpClient* http = http_();
  if (!http) return fail("no HTTP client");
  const engine::net::RequestId id = http->Send(std::move(r), [this, alive, token, shared, fail](const engine::net::Response& res) {
    if (alive.expired()) return;
    // Forget comes before fail, because fail ends in the caller's callback, which may read
    // inFlight() or load again.
    if (!res.ok) return Forget(token), fail(res.error);
    if (res.status != 200) return Forget(token), fail(fmt::format("http {}", res.status));
    // The token stays in flight until the decode is handed back.
    decoder_->Submit(res.body, [this, alive, token, shared, fail](DecodeResult d) {
      if (alive.expired()) return;
      Forget(token);
      if (!d.picture) return fail(d.error);
      Ad& a = shared->first;
      a.creative.w = d.picture->w;
      a.creative.h = d.picture->h;
      a.creative.picture = std::move(d.picture);
      Complete(a.unit, LoadOutcome{std::move(a), {}}, shared->second);
    });
  });
  // The load stays in flight, under the same token, until its picture is decoded.
  inFlight_.emplace_back(token, id);
}

void RtbNetwork::Poll() {
  // The count is fixed on entry, so a load queued by a callback waits for the next Poll; a caller
  // that reloads at once on failure would otherwise keep this loop running.
  for (std::size_t n = unsent_.size(); n > 0 && !unsent_.empty(); --n) {
    // Moved out and popped before the call, since the call may itself add to the queue.
    auto f = std::move(unsent_.front());
    unsent_.pop_front();
    f();
  }
}

}  // namespace services::ads
