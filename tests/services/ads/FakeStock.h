#pragma once
// A stock whose ads the test puts in, and a display that keeps each presented ad's event sink so
// the test decides when it is seen, rewarded or closed.
#include "services/ads/AdRouter.h"

#include <map>
#include <string>
#include <vector>

namespace services::ads::testing {

class FakeStock : public IAdStock {
 public:
  std::map<AdFormat, std::vector<Ad>> ads;
  bool forRewardFromInterstitial = false;  // serve rewarded requests with interstitials, as set 0 may
  std::vector<std::string> ended;
  std::vector<std::string> notices;

  void Put(AdFormat f, const std::string& unit) {
    Ad a;
    a.format = f;
    a.unit = unit;
    a.notify = [this](Notice n, const Ad& ad, int) {
      notices.push_back(std::string(n == Notice::Win ? "win " : n == Notice::Billing ? "billing " : "loss ") + ad.unit);
    };
    ads[f].push_back(a);
  }
  bool Ready(AdFormat f) const override {
    auto has = [&](AdFormat k) { auto it = ads.find(k); return it != ads.end() && !it->second.empty(); };
    return has(f) || (f == AdFormat::Rewarded && forRewardFromInterstitial && has(AdFormat::Interstitial));
  }
  std::optional<Pick> Take(AdFormat f) override {
    bool swap = false;
    if (ads[f].empty() && f == AdFormat::Rewarded && forRewardFromInterstitial) f = AdFormat::Interstitial, swap = true;
    if (ads[f].empty()) return std::nullopt;
    Pick p{ads[f].front(), swap, nullptr};
    ads[f].erase(ads[f].begin());
    const std::string unit = p.ad.unit;
    p.ended = [this, unit] { ended.push_back(unit); };
    return p;
  }
  void Update(double) override {}
};

class FakeDisplay : public IAdDisplay {
 public:
  std::vector<std::string> shown;
  std::function<void(DisplayEvent)> current;
  void Present(const Ad& ad, std::function<void(DisplayEvent)> events) override {
    shown.push_back(ad.unit);
    current = std::move(events);
  }
  void HideBanner() override { Send(DisplayEvent::Closed); }
  void Send(DisplayEvent e) {
    if (current) current(e);
  }
};

}  // namespace services::ads::testing
