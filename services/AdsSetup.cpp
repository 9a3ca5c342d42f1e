/*
 * Translates the parsed configuration models into the settings the ad stocks, the router's owner
 * and the placement gate take. The functions keep no state and call no network; the small helpers
 * convert prices and unit lists so that both stock configurations treat them alike.
 */
#include "services/AdsSetup.h"

#include <algorithm>
#include <cmath>

namespace services {

namespace {

// -1 passes through as it is. Other prices are rounded to six decimals to drop the noise of
// widening a float: 0.1f widens to about 0.1000000015 and comes out as 0.1.
double Cpm(float v) { return v == -1.f ? -1.0 : std::round(static_cast<double>(v) * 1e6) / 1e6; }

ads::TierId Tier(const config::StructID& s) { return {s.Id, Cpm(s.Value)}; }

std::vector<ads::TierId> Tiers(const std::vector<config::StructID>& list) {
  std::vector<ads::TierId> out;
  out.reserve(list.size());
  for (const config::StructID& s : list) out.push_back(Tier(s));
  return out;
}

ads::FloorTiers Floors(const config::DataAdmobAutoFloor& f) { return {Tiers(f.ListManualID), f.IdHi, f.IdMe}; }

ads::SecondNetworkUnits SecondUnits(const config::DataAdsMediationConfig& m) {
  return {m.IdFA, m.IdRW, m.IdBN, m.IdOpenAds};
}

}  // namespace

int NetworkSet(const std::optional<config::DataAdsMediationConfig>& model) { return model ? model->TypeMediation : -1; }

ads::FloorSetConfig FloorSetFrom(const config::DataAdsMediationConfig& m) {
  return {SecondUnits(m), Floors(m.DataAdmobAutoFloorFA), Floors(m.DataAdmobAutoFloorRW), m.TimeDelayLoad, m.TimeDelayReload};
}

ads::SideBySideConfig SideBySideFrom(const config::DataAdsMediationConfig& m) {
  ads::SideBySideConfig c;
  c.second = SecondUnits(m);
  c.interstitialTiers = Tiers(m.ListIDAddValueFA);
  c.rewardedTiers = Tiers(m.ListIDAddValueRW);
  c.valueAdd = Cpm(m.ValueAdd);
  c.benchmarkInterstitial = Tier(m.BenchmarkFA);
  c.benchmarkRewarded = Tier(m.BenchmarkRW);
  c.appOpenFromFirst = m.TypeOpenAds != 0;
  c.firstAppOpenUnit = m.IdOpenAdsAdmob;
  return c;
}

RtbChoice RtbFrom(const config::DataAdsMediationConfig& m) {
  RtbChoice c;
  auto take = [&c](const std::string& url, const char* member, std::string& out) {
    if (url.empty()) return;
    if (url.starts_with("http://") || url.starts_with("https://")) {
      out = url;
      return;
    }
    // Only the first bad address is reported, so with both bad the error names rtbFirstUrl.
    if (c.error.empty()) c.error = std::string(member) + " is not an http(s) address";
  };
  take(m.rtbFirstUrl, "rtbFirstUrl", c.firstUrl);
  take(m.rtbSecondUrl, "rtbSecondUrl", c.secondUrl);
  c.tmaxMs = std::clamp(m.rtbTmaxMs, kMinTmaxMs, kMaxTmaxMs);
  return c;
}

ads::PlacementTable PlacementsFrom(const config::StructAdsConfig& c) {
  ads::PlacementTable t;
  t.bannerOnStart = c.ConfigBanner.IsShow;
  for (const auto& [name, info] : c.StructAds) t.placements[name] = {info.IsShow, info.TimeShow};
  return t;
}

}  // namespace services
