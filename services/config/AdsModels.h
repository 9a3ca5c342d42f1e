#pragma once
// The three JSON models the remote configuration carries for the ad layer, and the rules that
// turn their texts into models. Pure: no engine, no store, no log; a caller passes what it has
// stored and logs the `error` it gets back.
//
// Members are matched without regard to letter case, a missing (or null) member keeps its
// default, members not listed are ignored, and a member of the wrong kind (text where a number
// belongs) fails the whole parse, as malformed text does.
#include <compare>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace services::config {

// One ad unit and its price floor (revenue x 1000). Ordered by Value alone.
struct StructID {
  std::string Id;
  float Value = 0;
  bool usable() const { return !Id.empty() && Value != -1.f; }
  std::partial_ordering operator<=>(const StructID& o) const { return Value <=> o.Value; }
  bool operator==(const StructID& o) const { return Value == o.Value; }
};

struct DataAdmobAutoFloor {
  std::vector<StructID> ListManualID;  // tried from the highest Value down
  std::string IdHi;                    // tried after the list
  std::string IdMe;                    // tried last
};

struct DataAdsMediationConfig {
  int TypeMediation = 0;
  int TypeOpenAds = 0;
  std::string MaxSDKKey, IdOpenAds, IdFA, IdRW, IdBN, IdBNAdmob, IdOpenAdsAdmob;
  float TimeDelayLoad = 0, TimeDelayReload = 0, ValueAdd = 0;
  DataAdmobAutoFloor DataAdmobAutoFloorFA, DataAdmobAutoFloorRW, DataAdmobAutoFloorBN;
  std::vector<StructID> ListManualIDFA, ListManualIDRW, ListManualIDBN;
  std::vector<StructID> ListIDAddValueFA, ListIDAddValueRW, ListIDAddValueBN;
  StructID BenchmarkFA, BenchmarkRW;
  // Members of our own: the OpenRTB auction addresses of the two networks (http or https) and
  // the time a bid may take. Empty: that network is the house exchange in process.
  std::string rtbFirstUrl, rtbSecondUrl;
  int rtbTmaxMs = 800;
};

struct StructInfoAds {
  bool IsShow = false;
  float TimeShow = 0;
};

struct StructAdsConfig {
  StructInfoAds ConfigBanner;
  std::map<std::string, StructInfoAds> StructAds;  // placement names, exact case
};

struct NativeConfigRemote {
  bool IsEnable = false;
  float TimeDestroy = 0;
  std::vector<std::string> ListId;
};

// One text read as a model: a model, the JSON null (none), or malformed (error says why).
template <typename T> struct Parsed {
  std::optional<T> model;
  bool isNull = false;
  std::string error;  // empty unless malformed
  bool malformed() const { return !error.empty(); }
};
Parsed<DataAdsMediationConfig> ParseMediation(const std::string& text);
Parsed<StructAdsConfig> ParsePlacements(const std::string& text);
Parsed<NativeConfigRemote> ParseNative(const std::string& text);

// The ad controller's mediation model from the remote text. An empty or null text falls back
// to `stored` (the last text that parsed), else to `builtIn`; a remote text that parses to a
// model is to be stored (*store set to it); a malformed remote text gives no model at all,
// whatever is stored. *error names what failed.
struct MediationChoice {
  std::optional<DataAdsMediationConfig> model;
  std::optional<std::string> store;  // the text to keep as the last good one
  std::string from;                  // "remote", "stored", "built-in"
  std::string error;
};
MediationChoice ResolveMediation(const std::string& remoteText, const std::optional<std::string>& stored,
                                 const std::string& builtIn);

// The placement table: none or a failure gives a new, empty config (error says which).
StructAdsConfig ResolvePlacements(const std::string& text, std::string* error);
// Native overlays: an empty text or a failure gives none.
std::optional<NativeConfigRemote> ResolveNative(const std::string& text, std::string* error);

}  // namespace services::config
