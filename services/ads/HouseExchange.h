#pragma once
// The house exchange: answers OpenRTB bid requests with the game's own creatives, in process
// (so the default build has ads with no server) or behind tools/ad_exchange. Prices and fill
// rates per tag are data (assets/data/house_ads.json); every draw goes through one seeded
// generator, so the same seed and the same requests give the same answers.
#include "engine/core/Random.h"
#include "services/ads/AdTypes.h"
#include "services/ads/HouseCreative.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace services::ads {

struct TagRule {
  double price = 1.0;  // CPM the house bids for this tag
  double fill = 1.0;   // share of requests answered, 0..1
};

struct HouseCatalog {
  std::string seat = "house";
  TagRule defaults;                       // for tags the table does not name
  std::map<std::string, TagRule> tags;
  std::vector<HouseCreative> creatives;
};

// Reads the catalog. Bad entries are skipped with a warning naming them; a text that is not a
// catalog at all gives one error line and the built-in catalog (one creative, fill 1).
HouseCatalog ReadHouseCatalog(std::string_view json);
HouseCatalog BuiltInHouseCatalog();

struct HttpAnswer {
  int status = 204;
  std::string body;
};

class HouseExchange {
 public:
  // `noticeBase` starts every notice and picture address: "house:" in process,
  // "http://127.0.0.1:PORT/" in the tool, which serves "notice/win", "notice/billing",
  // "notice/loss" and "creative/<id>" (the picture as a PNG) under it.
  explicit HouseExchange(HouseCatalog catalog, std::uint64_t seed = 1, std::string noticeBase = "house:");

  // The answer to one bid request body: 200 with a bid, 204 for no bid, 400 for a request
  // that is not one (with the reason in the body).
  HttpAnswer Answer(std::string_view requestBody);

  const HouseCatalog& catalog() const { return catalog_; }
  const HouseCreative* FindCreative(std::string_view id) const;
  // The creative an image address names ("house:creative/<id>"), else null.
  const HouseCreative* CreativeForUrl(std::string_view url) const;

 private:
  HouseCatalog catalog_;
  engine::Random random_;
  std::string noticeBase_;
  std::uint64_t served_ = 0;
};

}  // namespace services::ads
