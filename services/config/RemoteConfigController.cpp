/*
 * Turns a JSON document into the component's public fields, whether it comes from the built-in
 * defaults, the server or the stored copy. Init and Reinit check that a request can be made, Fetch
 * sends it, and OnFetched judges the answer through Rejection. An accepted document goes into
 * values_, the store and, by RefrectProperties, the fields; a failed first cycle turns to
 * ApplyCache, a failed later one leaves the fields alone. SetDefaults belongs before Init, since a
 * later call would overwrite fetched values. The flags IsFetch and isFetching decide what a return
 * to the foreground does.
 */
#include "services/config/RemoteConfigController.h"

#include "engine/core/LinkTarget.h"
#include "engine/core/Log.h"
#include "engine/net/Url.h"
#include "engine/prefs/PrefStore.h"
#include "services/AdsControl.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <variant>

UC_LINK_TARGET(services::config::RemoteConfigController)

namespace services::config {

RemoteConfigController* RemoteConfigController::instance = nullptr;

struct RemoteConfigController::Doc {
  nlohmann::json j = nlohmann::json::object();
};

namespace {

using C = RemoteConfigController;
// Ties a member name in the document to the field it fills. The variant's type picks the
// conversion, text or int; with guarded set, an empty text leaves the field alone, while an
// unguarded string key may be cleared.
struct Key {
  const char* name;
  bool guarded;
  std::variant<int C::*, std::string C::*> field;
};
// Applied in this order; each on its own.
const std::array<Key, 16> kKeys{{
    {"firstSessionOA", true, &C::firstSessionOA},
    {"isShowFirstOA", true, &C::isShowFirstOA},
    {"isShowOA", true, &C::isShowOA},
    {"isCheckInternet", true, &C::isCheckInternet},
    {"isWaitOpen", true, &C::isWaitOpen},
    {"isShowChooseMode", true, &C::isShowChooseMode},
    {"isShowImmersive", true, &C::isShowImmersive},
    {"my_mediation", true, &C::my_mediation},
    {"dataAdsConfig", true, &C::dataAdsConfig},
    {"ads_config_native", true, &C::ads_config_native},
    {"banner_collab", false, &C::banner_collab},
    {"value_super_impression_ads", false, &C::value_super_impression_ads},
    {"value_impress_ads", false, &C::value_impress_ads},
    {"banner_type", false, &C::banner_type},
    {"analytics_url", true, &C::analytics_url},
    {"analytics_key", true, &C::analytics_key},
}};

// Accepts a number followed by nothing but spaces or tabs: "12 " gives 12, "12px" gives nothing.
// strtod also reads "inf" and "nan", hence the finite check.
std::optional<double> ReadNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == text.c_str() || *end || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::string Shorten(const std::string& text) { return text.size() > 40 ? text.substr(0, 40) + "..." : text; }

bool IsHttpUrl(const std::string& url) {
  return (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) && !engine::net::HostOf(url).empty();
}

constexpr std::string C::* kAnalyticsUrl = &C::analytics_url;

}  // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete Doc to delete
// it.
RemoteConfigController::RemoteConfigController() : values_(std::make_unique<Doc>()) {}
RemoteConfigController::~RemoteConfigController() {
  // Cleared only when it still points here, so destroying an old controller does not unhook a
  // newer one.
  if (instance == this) instance = nullptr;
}

void RemoteConfigController::OnCreate() { instance = this; }

void RemoteConfigController::OnDestroy() {
  // The request's callback captures this, so it must not outlive the component.
  if (pending_ && http) http->Cancel(pending_);
  pending_ = 0;
  if (instance == this) instance = nullptr;
}

void RemoteConfigController::SetDefaults(const nlohmann::json& defaults) {
  if (!defaults.is_object()) {
    engine::log::Error("remote config: the built-in defaults are not a JSON object; the fields keep their values");
    return;
  }
  for (auto it = defaults.begin(); it != defaults.end(); ++it) {
    bool known = false;
    for (const Key& k : kKeys) known = known || it.key() == k.name;
    if (!known) engine::log::Warn("remote config: the built-in defaults name an unknown key '{}'", it.key());
  }
  // The defaults pass through values_ as if they were a document, so the same guards and
  // conversions apply. It is emptied again afterwards, and GetValue then reports those keys as
  // absent although the fields hold them.
  values_->j = defaults;
  RefrectProperties();
  values_->j = nlohmann::json::object();
}

// A JSON null counts as present with an empty text: a guarded key is then skipped, and an
// unguarded int keeps its value with a warning.
ConfigValue RemoteConfigController::GetValue(const std::string& key) const {
  ConfigValue v;
  auto it = values_->j.find(key);
  if (it == values_->j.end()) return v;
  v.present = true;
  if (it->is_string()) v.text = it->get<std::string>();
  else if (it->is_number_integer()) v.text = std::to_string(it->get<long long>());
  else if (!it->is_null()) v.text = it->dump();  // a model sent as an object, or a wrong kind
  v.number = ReadNumber(v.text);
  return v;
}

void RemoteConfigController::RefrectProperties() {
  for (const Key& k : kKeys) {
    ConfigValue v = GetValue(k.name);
    if (k.guarded && v.text.empty()) continue;
    if (auto* s = std::get_if<std::string C::*>(&k.field)) {
      // Compares pointers to members, not texts: this asks whether the key at hand is the one that
      // fills analytics_url.
      if (*s == kAnalyticsUrl && !IsHttpUrl(v.text)) {
        engine::log::Warn("remote config: analytics_url '{}' is not an http(s) address; the collector stays {}",
                          Shorten(v.text), analytics_url.empty() ? "unset" : engine::net::HostOf(analytics_url));
        continue;
      }
      this->*(*s) = v.text;
      continue;
    }
    int& field = this->*std::get<int C::*>(k.field);
    if (!v.present) continue;
    // The bounds are checked before the cast, because converting an out-of-range double to int is
    // undefined. They lie one beyond the int limits since the fraction is cut off: 2147483647.5
    // still fits as 2147483647, 2147483648 does not.
    if (!v.number || *v.number <= std::numeric_limits<int>::min() - 1.0 ||
        *v.number >= std::numeric_limits<int>::max() + 1.0) {
      engine::log::Warn("remote config: {} is not a whole number ('{}'); it stays {}", k.name, Shorten(v.text), field);
      continue;
    }
    field = static_cast<int>(std::trunc(*v.number));
  }
}

std::string RemoteConfigController::Unavailable() const {
  if (url.empty()) return "no configuration server is set (--config-url)";
  if (!IsHttpUrl(url)) return "'" + Shorten(url) + "' is not an http(s) address";
  if (!http) return "no HTTP client in the scene";
  return {};
}

void RemoteConfigController::Init() {
  engine::log::Info("Init RemoteConfig");
  IsFetch = false;
  dependency = false;
  isFetching = true;
  started_ = std::chrono::steady_clock::now();
  std::string why = Unavailable();
  // Says that the check has run, not that it passed. CheckInit needs it together with isInit, so a
  // start without a server still completes.
  dependency = true;
  if (!why.empty()) {
    // No server is how a build without one runs: said, not warned about.
    if (url.empty()) engine::log::Info("remote config: {}; the built-in defaults stand", why);
    else engine::log::Warn("remote config: {}; the built-in defaults stand", why);
    // This path never reaches ApplyCache: with no usable address or client, a stored copy is not
    // read and source keeps its value.
    isInit = true;
    engine::log::Info("Remote load failed");
    isFetching = false;
    Settle();
    return;
  }
  Fetch(Cycle::First);
}

// Leaves isInit and dependency alone, so CheckInit stays true while a later fetch runs or fails.
void RemoteConfigController::Reinit() {
  engine::log::Info("Reinit RemoteConfig");
  IsFetch = false;
  isFetching = true;
  if (std::string why = Unavailable(); !why.empty()) {
    engine::log::Warn("remote config: {}", why);
    engine::log::Info("Remote Reload failed");
    isFetching = false;
    return;
  }
  engine::log::Info("Remote Reload true");
  Fetch(Cycle::Later);
}

void RemoteConfigController::Fetch(Cycle cycle) {
  // At most one request is outstanding. http is used unchecked here because both callers return
  // early when Unavailable finds it null.
  if (pending_) http->Cancel(pending_);
  engine::net::Request r;
  r.url = url;
  r.timeoutSeconds = timeoutSeconds;
  r.maxBytes = maxBytes;
  r.headers = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
  pending_ = http->Send(std::move(r), [this, cycle](const engine::net::Response& res) { OnFetched(cycle, res); });
}

std::string RemoteConfigController::Rejection(const engine::net::Response& r, Doc* doc) const {
  if (!r.ok) return r.error.empty() ? "no answer" : r.error;
  if (r.status != 200) return "HTTP " + std::to_string(r.status);
  // The false argument turns exceptions off: a malformed body comes back as a discarded value,
  // tested on the next line.
  doc->j = nlohmann::json::parse(r.body, nullptr, false);
  if (doc->j.is_discarded()) return "the answer is not JSON";
  if (!doc->j.is_object()) return "the answer is not a JSON object";
  return {};
}

void RemoteConfigController::OnFetched(Cycle cycle, const engine::net::Response& r) {
  // The request has ended; a stale id would make the next Fetch or OnDestroy cancel it.
  pending_ = 0;
  Doc doc;
  std::string why = Rejection(r, &doc);
  const bool first = cycle == Cycle::First;
  if (!why.empty()) {
    if (first) {
      bool cached = engine::Prefs().HasKey(kCacheKey);
      engine::log::Warn("remote config: {}: {}; using {}", engine::net::HostOf(url), why,
                        cached ? "the last good copy" : "the built-in defaults");
      engine::log::Info("Fetch failed");
      // Set on failure too, or whoever waits for CheckInit would wait forever.
      isInit = true;
      ApplyCache();
      Settle();
    } else {
      engine::log::Warn("remote config: {}: {}; the values stay as they are", engine::net::HostOf(url), why);
      engine::log::Info("ReFetch failed");
    }
    if (!IsFetch) isFetching = false;
    return;
  }
  if (first) engine::log::Info("Fetch completed");
  else engine::log::Info("ReFetch completed");
  IsFetch = true;
  values_->j = std::move(doc.j);
  // Stores the body as received, so ApplyCache parses it afresh and applies it by the same rules.
  engine::Prefs().SetString(kCacheKey, r.body);
  source = "remote";
  RefrectProperties();
  if (first) {
    isInit = true;
    Settle();
  } else if (adsControl) {
    // After a later cycle the ad layer is already running on older values, so it is handed the new
    // mediation text.
    adsControl->ReInitAllData(my_mediation);
  }
  isFetching = false;
}

void RemoteConfigController::ApplyCache() {
  auto& prefs = engine::Prefs();
  if (!prefs.HasKey(kCacheKey)) return;
  auto cached = nlohmann::json::parse(prefs.GetString(kCacheKey), nullptr, false);
  if (cached.is_discarded() || !cached.is_object()) {
    engine::log::Warn("remote config: the last good copy ({}) is not a JSON object; it is dropped", kCacheKey);
    // Deleted so that the next failed start goes straight to the defaults instead of meeting the
    // same bad text.
    prefs.DeleteKey(kCacheKey);
    return;
  }
  values_->j = std::move(cached);
  source = "cache";
  RefrectProperties();
}

void RemoteConfigController::Settle() {
  // Later cycles do not come here, so this stops a second Init from replacing the first timing.
  if (timed_) return;
  timed_ = true;
  fetchMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
  engine::log::Info("remote config: {} values, settled in {:.0f} ms", source, fetchMs);
}

void RemoteConfigController::OnApplicationFocus(bool focused) {
  // isFetching starts out true, so a focus event before Init does nothing, and one during a fetch
  // does not start another.
  if (!focused || !isStart || isFetching) return;
  if (!IsFetch) {
    Reinit();
    return;
  }
  if (adsControl) adsControl->CheckOnPause();
}

}  // namespace services::config
