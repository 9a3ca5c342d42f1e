#pragma once
// An ad network that records each load and answers only when the test says so.
#include "services/ads/AdTypes.h"

#include <deque>
#include <string>
#include <vector>

namespace services::ads::testing {

class FakeNetwork : public IAdNetwork {
 public:
  struct Pending {
    LoadRequest request;
    std::function<void(LoadOutcome)> done;
  };
  std::string name = "fake";
  std::vector<LoadRequest> loads;       // every load asked for, in order
  std::deque<Pending> pending;          // loads not answered yet
  std::vector<std::string> notices;     // "win unit", "billing unit", "loss unit 102"

  void Load(const LoadRequest& r, std::function<void(LoadOutcome)> done) override {
    loads.push_back(r);
    pending.push_back({r, std::move(done)});
  }
  // Answers the oldest pending load with an ad at `cpm`; false when none is pending.
  bool Fill(double cpm) {
    if (pending.empty()) return false;
    Pending p = std::move(pending.front());
    pending.pop_front();
    Ad ad;
    ad.format = p.request.format;
    ad.unit = p.request.unit;
    ad.network = name;
    ad.cpm = cpm;
    ad.notify = [this](Notice n, const Ad& a, int loss) {
      const char* kind = n == Notice::Win ? "win" : n == Notice::Billing ? "billing" : "loss";
      notices.push_back(std::string(kind) + " " + a.unit + (loss >= 0 ? " " + std::to_string(loss) : ""));
    };
    p.done(LoadOutcome{std::move(ad), {}});
    return true;
  }
  bool Fail(const std::string& why = "no bid") {
    if (pending.empty()) return false;
    Pending p = std::move(pending.front());
    pending.pop_front();
    p.done(LoadOutcome{std::nullopt, why});
    return true;
  }
  std::vector<std::string> units() const {
    std::vector<std::string> u;
    for (const LoadRequest& r : loads) u.push_back(r.unit);
    return u;
  }
};

}  // namespace services::ads::testing
