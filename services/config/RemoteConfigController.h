#pragma once
// RemoteConfigController: the ad and analytics settings, fetched once at start-up from a
// configuration server (one HTTP GET of a JSON object whose members are the fourteen keys, and
// two of our own: the analytics collector's address and project key) and again when the game
// comes back to the foreground after a start that fetched nothing.
//
// The "service" behind it: the dependency check answers at once (a well-formed http(s) URL and
// an HTTP client to send it through); a fetch is one GET with a short timeout and a size cap,
// so the start never waits long. A good document (HTTP 200, a JSON object) is applied and kept
// in the store as the last good copy; when a fetch fails the last good copy is applied instead,
// else the built-in defaults stand. `source` says which the fields hold.
//
// Values may be JSON strings or numbers (the three model texts come as strings; an object is
// taken as its text). A guarded key is applied only when its text is not empty; an int field
// takes the number truncated toward zero; a value that is not a number keeps the field, with a
// line saying so, and the other keys are still applied.
#include "engine/core/Component.h"
#include "engine/core/Link.h"
#include "engine/net/HttpClient.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace services {
class IAdsControl;
}

namespace services::config {

// One key's value as the service holds it: its text, and that text read as a number.
struct ConfigValue {
  bool present = false;
  std::string text;
  std::optional<double> number;
};

class RemoteConfigController : public engine::Component {
 public:
  static RemoteConfigController* instance;
  static constexpr const char* kUrlKey = "uc.config.url";      // a saved server address
  static constexpr const char* kCacheKey = "uc.config.cache";  // the last good document

  RemoteConfigController();
  ~RemoteConfigController() override;

  bool IsFetch = false;
  bool dependency = false;
  bool isInit = false;
  bool isFetching = true;
  std::string my_mediation;
  std::string ads_config_native;
  int banner_collab = 0;
  int value_super_impression_ads = 1;
  int value_impress_ads = 1;
  int banner_type = 0;
  std::string dataAdsConfig;
  int isShowOA = 0;
  int isShowFirstOA = 0;
  int firstSessionOA = 0;
  int isCheckInternet = 0;
  int isWaitOpen = 0;
  int isShowChooseMode = 0;
  int isShowImmersive = 0;
  // Our own keys, guarded like the string keys: where the analytics events go (an http(s)
  // address; any other text keeps the field, with a line) and the project key they are filed
  // under (never written to the log).
  std::string analytics_url;
  std::string analytics_key;
  bool isStart = false;

  // Settings of the component (the builder fills them).
  std::string url;               // empty: no server, the built-in defaults stand
  double timeoutSeconds = 1.5;   // the whole request; the start never waits longer
  std::size_t maxBytes = 256 * 1024;

  // What the fields hold: "defaults", "cache" (the last good copy) or "remote".
  std::string source = "defaults";
  double fetchMs = 0;  // wall time of the first cycle, from Init until it settled

  engine::Link<engine::net::HttpClient> http{this, "http"};
  engine::Link<IAdsControl> adsControl{this, "adsControl", engine::LinkNeed::Optional};

  // The fourteen keys' values before any fetch: a JSON object of the same members as a
  // document (unknown members are ignored, with a line).
  void SetDefaults(const nlohmann::json& defaults);

  void Init();
  void Reinit();
  bool CheckInit() const { return isInit && dependency; }
  ConfigValue GetValue(const std::string& key) const;

  const std::string& My_mediation() const { return my_mediation; }
  const std::string& DataAdsConfig() const { return dataAdsConfig; }
  const std::string& Ads_config_native() const { return ads_config_native; }
  int Banner_type() const { return banner_type; }
  int Banner_collab() const { return banner_collab; }
  int IsShowOA() const { return isShowOA; }
  int IsShowFirstOA() const { return isShowFirstOA; }
  int FirstSessionOA() const { return firstSessionOA; }
  int IsCheckInternet() const { return isCheckInternet; }
  int IsWaitOpen() const { return isWaitOpen; }
  int IsShowChooseMode() const { return isShowChooseMode; }
  int IsShowImmersive() const { return isShowImmersive; }
  int Value_impress_ads() const { return value_impress_ads; }
  int Value_super_impression_ads() const { return value_super_impression_ads; }

  void OnCreate() override;
  void Start() override { isStart = true; }
  void OnApplicationFocus(bool focused) override;
  void OnDestroy() override;

 private:
  struct Doc;  // the values the service holds (a JSON object), kept out of this header
  enum class Cycle { First, Later };
  // The dependency check: why the service is unavailable, or empty when it is available.
  std::string Unavailable() const;
  void Fetch(Cycle cycle);
  void OnFetched(Cycle cycle, const engine::net::Response& r);
  // Why a response is no usable document (empty: it is one, and *doc holds it).
  std::string Rejection(const engine::net::Response& r, Doc* doc) const;
  void ApplyCache();
  void RefrectProperties();
  void Settle();

  std::unique_ptr<Doc> values_;
  engine::net::RequestId pending_ = 0;
  std::chrono::steady_clock::time_point started_{};
  bool timed_ = false;  // fetchMs is set once, by the first cycle
};

}  // namespace services::config
