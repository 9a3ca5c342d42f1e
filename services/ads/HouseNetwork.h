#pragma once
// The house exchange as an ad network: every load goes through the same OpenRTB request and
// response as a remote exchange's, answered in process. Completions run at the next Poll, never
// inside Load, so callers see the same order of events as with a network.
#include "services/ads/HouseExchange.h"
#include "services/ads/OpenRtb.h"

#include <deque>
#include <memory>

namespace services::ads {

class HouseNetwork : public IAdNetwork {
 public:
  HouseNetwork(HouseExchange* exchange, rtb::AppInfo app) : exchange_(exchange), app_(std::move(app)) {}

  void Load(const LoadRequest& request, std::function<void(LoadOutcome)> done) override;
  // Runs the completions of the loads made before this call.
  void Poll();

  // Notice addresses the ads have fired, macros substituted (the house bills nobody; they are
  // kept so a run can be checked).
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  HouseExchange* exchange_;
  rtb::AppInfo app_;
  std::deque<std::pair<std::function<void(LoadOutcome)>, LoadOutcome>> pending_;
  std::vector<std::string> notices_;
  std::uint64_t auctions_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // an ad may outlive its network
};

}  // namespace services::ads
