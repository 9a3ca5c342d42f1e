// The ad layer's side of the billboards in the world: their creatives and their impressions.
#include "engine/core/Log.h"
#include "services/AdView.h"
#include "services/AdsManager.h"
#include "services/ads/HouseCreative.h"

#include <algorithm>

namespace services {

void AdsManager::LoadBillboard(const std::string& unit, int width, int height, std::function<void(ads::BillboardLoad)> done) {
  if (!billboardExchange_) {
    ads::HouseCatalog catalog = catalogText.empty() ? ads::BuiltInHouseCatalog() : ads::ReadHouseCatalog(catalogText);
    // Seeded apart from the full-screen ads' exchange: a billboard's load leaves their draws as they were.
    billboardExchange_ = std::make_unique<ads::HouseExchange>(std::move(catalog), 2);
    billboardHouse_ = std::make_unique<ads::HouseNetwork>(billboardExchange_.get(),
                                                          ads::rtb::AppInfo{"com.undercell.game", "Undercell", "1"});
  }
  ads::LoadRequest request{ads::AdFormat::Banner, unit, 0};
  billboardHouse_->Load(request, [this, width, height, done = std::move(done)](ads::LoadOutcome outcome) {
    ads::BillboardLoad load;
    if (!outcome.ad) {
      load.reason = outcome.reason;
      done(std::move(load));
      return;
    }
    ads::BillboardCreative c;
    c.ad = std::move(*outcome.ad);
    c.title = c.ad.creative.title;
    if (const ads::HouseCreative* house = billboardExchange_->CreativeForUrl(c.ad.creative.imageUrl)) {
      // The picture's own limits, so the size said is the size drawn.
      c.width = std::clamp(width, 1, 2048);
      c.height = std::clamp(height, 1, 2048);
      c.rgba = ads::RenderCreative(*house, c.width, c.height);
      if (c.title.empty()) c.title = house->title;
    } else {
      engine::log::Warn("ads: no picture for the billboard's '{}' from {}; its title stands alone",
                        c.ad.creative.imageUrl, c.ad.network);
    }
    load.creative = std::move(c);
    done(std::move(load));
  });
}

void AdsManager::CountBillboardImpression(const std::string& placement, const ads::Ad& ad) {
  ++counts_.billboards;
  engine::log::Info("ads: billboard '{}' impression ({} of {})", placement, ad.unit, ad.network);
  CountImpression(ad, placement, ads::kBillboardFormat);
}

bool AdsManager::WorldCovered() const {
  return router_.showing() || gate_.covering() || (view && view->showing());
}

}  // namespace services
