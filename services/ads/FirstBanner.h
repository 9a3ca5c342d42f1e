#pragma once
// The first network's banner view as a stock the router asks when "banner_type" is non-zero:
// one banner of one unit kept loaded. With `collapsible` the first request asks for a banner that
// opens large and then collapses; every later one (a retry after a failed load, the reload after
// a show) is a plain banner. Failed loads are retried after 2, 4, ... 64 s, counted since the
// last success. Nothing is loaded until Start: a unit that is never started never serves.
#include "services/ads/AdStock.h"
#include "services/ads/LoadSlot.h"

namespace services::ads {

class FirstBanner : public IAdStock {
 public:
  explicit FirstBanner(IAdNetwork* network) : slot_(network, AdFormat::Banner) {}

  // Loads the unit (an empty one: nothing, with a line saying so). A second Start keeps what is
  // loaded and only takes the new unit for the next load.
  void Start(const std::string& unit, bool collapsible, double now);
  bool started() const { return started_; }

  bool Ready(AdFormat f) const override { return f == AdFormat::Banner && slot_.ad(); }
  std::optional<Pick> Take(AdFormat f) override;
  void Update(double now) override;

  int failures() const { return failures_; }
  bool retryPending() const { return retryAt_ >= 0; }
  bool nextIsCollapsible() const { return collapsibleNext_; }

 private:
  void Load();

  LoadSlot slot_;
  std::string unit_;
  bool started_ = false;
  bool collapsibleNext_ = false;   // the next request asks for a collapsible banner
  bool loadedCollapsible_ = false; // the banner in the slot was asked for as one
  int failures_ = 0;
  double retryAt_ = -1;
  double now_ = 0;
};

}  // namespace services::ads
