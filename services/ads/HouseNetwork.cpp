/*
 * Runs a house auction at once inside Load but holds the outcome in pending_ until Poll, so `done`
 * never runs inside Load. Request and answer pass through the OpenRTB builder and parser. Notices
 * fired by an ad get their macros filled in and are collected in notices_.
 */
#include "services/ads/HouseNetwork.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace services::ads {

void HouseNetwork::Load(const LoadRequest& request, std::function<void(LoadOutcome)> done) {
  rtb::RequestSpec spec;
  spec.id = fmt::format("house-{}", ++auctions_);
  spec.format = request.format;
  spec.tagid = request.unit;
  spec.floor = request.floor;
  spec.native = true;
  if (request.format == AdFormat::Banner && !request.native) spec.w = 320, spec.h = 50;
  spec.app = app_;
  const HttpAnswer answer = exchange_->Answer(rtb::BuildRequest(spec));
  rtb::ParseResult parsed = rtb::ParseResponse(answer.status, answer.body, spec);
  LoadOutcome outcome;
  if (!parsed.bid) {
    outcome.reason = parsed.reason;
  } else {
    rtb::Bid& bid = *parsed.bid;
    Ad ad;
    ad.format = request.format;
    ad.unit = request.unit;
    ad.network = "house";
    ad.cpm = bid.price;
    ad.creative = bid.creative;
    ad.notices = bid.notices;
    const std::string auction = spec.id;
    // An Ad can outlive this network; the weak pointer tells the callback whether `this` may still
    // be used.
    std::weak_ptr<int> alive = alive_;
    ad.notify = [this, alive, bid, auction](Notice n, const Ad& a, int loss) {
      if (alive.expired()) return;
      const std::string& url = n == Notice::Win ? a.notices.win : n == Notice::Billing ? a.notices.billing : a.notices.loss;
      if (!url.empty()) notices_.push_back(rtb::SubstituteMacros(url, bid, auction, a.cpm, loss));
    };
    outcome.ad = std::move(ad);
  }
  pending_.emplace_back(std::move(done), std::move(outcome));
}

void HouseNetwork::Poll() {
  // The count is taken first, so a Load made by a callback waits for the next Poll.
  for (std::size_t n = pending_.size(); n > 0 && !pending_.empty(); --n) {
    // Taken off the queue before the call, because `done` may add to pending_.
    auto [done, outcome] = std::move(pending_.front());
    pending_.pop_front();
    if (done) done(std::move(outcome));
  }
}

}  // namespace services::ads
