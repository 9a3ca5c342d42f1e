#pragma once
// The game's analytics: every event the game reports, as the dashboards expect it, kept in a
// SQLite outbox (analytics.db in the data directory) and uploaded in batches to a collector.
//
// When an event is safe: Log() puts it in a queue in memory (no disk, no lock held for long);
// the writer thread commits the queue to the outbox in one transaction at least every
// `writeEverySeconds` (1 s), and at once on pause and on quit. From that commit on, a crash or
// a kill loses nothing; it is "accepted". Before it, at most that last second of events is at
// risk. Rows leave the outbox only after the collector answered 2xx with a JSON object.
//
// Uploads: POST {url}/batch/ with {"api_key", "batch": [...]}, gzip-compressed, oldest first,
// one batch in flight. A failure (refused, timeout, 5xx, an answer that is not JSON) keeps the
// batch and tries the same bytes again after a growing delay; each event carries its own uuid,
// so a batch that arrived but whose answer was lost is not counted twice by the collector. A 4xx
// says this batch will never be taken, however often it comes: it is dropped, counted as
// refused, with an error line. Except 408 and 429 (later, it will be) and 401 and 403 (the
// project key is refused, not the events: a later configuration may bring the right one).
//
// Lives in the persistent scene (its play-time routine must survive scene changes); reaches the
// one HTTP client by link. The remote configuration plugs in through SetFetching,
// SetRevenueMultipliers and SetCollectorSource; until it does, nothing is "fetching", both
// multipliers are 1 and the Settings' collector and key stand.
#include "engine/core/Component.h"
#include "engine/core/Link.h"
#include "engine/net/HttpClient.h"
#include "game/Links.h"
#include "services/analytics/Outbox.h"
#include "services/analytics/Record.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace services::analytics {

struct Settings {
  // Every member has an initializer, so `Settings{.url = u}` builds without a warning.
  std::filesystem::path outboxFile{};  // e.g. <data>/analytics.db
  std::string url{};                   // the collector; empty: events are kept, nothing is sent
  std::string apiKey{};                // the project key the collector files the events under
  std::filesystem::path logFile{};     // every event appended as a JSON line; empty: none
  std::size_t maxEvents = 10000;     // the outbox's bound; the oldest go first
  std::size_t batchSize = 500;
  double writeEverySeconds = 1.0;
  double firstRetrySeconds = 2.0;    // doubled after each failure, up to maxRetrySeconds
  double maxRetrySeconds = 300.0;
  double timeoutSeconds = 15.0;
};

struct Counts {
  std::size_t queued = 0;   // accepted or waiting to be, not yet acknowledged by the collector
  std::size_t sent = 0;     // acknowledged by the collector in this run
  std::size_t dropped = 0;  // pushed out by the bound in this run
  std::size_t refused = 0;  // in batches the collector refused for good (a 4xx) in this run
};

// Where the batches go, as the program chooses it from its options and the remote configuration.
struct CollectorAddress {
  bool ready = true;   // false while the choice is still open (a fetch under way): nothing is sent
  std::string url{};   // empty: none; the events wait in the outbox
  std::string apiKey{};
  std::string from{};  // for the log line, e.g. "--analytics-url"
};

class Analytics : public engine::Component, public game::IAnalytics {
 public:
  static Analytics* Instance;

  explicit Analytics(Settings s);
  ~Analytics() override;

  engine::Link<engine::net::HttpClient> http{this, "http"};

  // Hooks for the remote configuration (set by whoever owns it; defaults: never fetching, 1 and 1).
  void SetFetching(std::function<bool()> isFetching) { isFetching_ = std::move(isFetching); }
  void SetRevenueMultipliers(int impressAds, int superImpressionAds);
  // The same read at each impression, from the configuration, whose later fetches change them.
  void SetRevenueMultipliers(std::function<std::pair<int, int>()> read) { readMul_ = std::move(read); }
  // Read at once and then twice a second, so a configuration that settles later, or changes
  // with a later fetch, is followed; without it, the Settings' url and key stand.
  void SetCollectorSource(std::function<CollectorAddress()> read);
  // Any network route besides loopback ("internets" of Ads_status); replaceable for tests.
  void SetReachability(std::function<bool()> reachable) { reachable_ = std::move(reachable); }

  // game::IAnalytics
  void LogTimePlay() override;
  void LogEarnCurrency(const std::string& position) override;
  void LogSpendCurrency(const std::string& position) override;
  void LogReasonDie(const std::string& reason) override;
  void LogLoseGame() override;
  void LogStartGame() override;
  void LogUpgrade(const std::string& track, int level) override;
  void LogButton(const std::string& name) override;
  void LogMission(const std::string& type) override;
  void LogEventName(const std::string& name) override;
  void LogEventAds(const std::string& adType, const std::string& placement, bool stat) override;
  void LogFAAdsCount() override;
  void LogRwAdsCount() override;
  void LogRwFAAdsCount() override;
  void LogAdImpression(const std::string& platform, const std::string& adUnitName, const std::string& placement,
                       const std::string& adFormat, double revenue, const std::string& adNetwork) override;

  // Any event: queued for the outbox in well under 5 µs (a move into memory under a short lock).
  void Log(Event e);
  // Commits what is queued now and waits for it (bounded); false if the commit failed.
  bool Flush();
  Counts counts() const;
  const std::string& distinctId() const { return distinctId_; }
  bool uploading() const { return current_.has_value() && requestId_ != 0; }

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  struct Pending {
    Event event;
    std::chrono::system_clock::time_point at;
    std::string uuid;
  };
  struct Batch {
    std::vector<std::int64_t> ids;
    std::string body;    // gzip
    std::string apiKey;  // the key inside body: a batch cut with an older key is cut again
  };

  engine::Routine TimePlay();
  bool Fetching() const { return isFetching_ && isFetching_(); }
  int RaiseCounter(const char* key);
  void WriterLoop();
  void WriteOnce(std::unique_lock<std::mutex>& lock);
  void SendCurrent();
  void FollowCollector(const CollectorAddress& a);
  // The batch in hand is done with: its rows leave the outbox, counted as sent or refused.
  void Retire(bool refused);
  void StopWriter();

  Settings settings_;
  std::string distinctId_;
  std::function<bool()> isFetching_;
  std::function<bool()> reachable_;
  int impressMul_ = 1, superMul_ = 1;
  std::function<std::pair<int, int>()> readMul_;
  UuidSource uuids_;
  std::FILE* log_ = nullptr;

  // Shared with the writer thread, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::deque<Pending> queue_;
  std::vector<std::int64_t> acked_;
  bool wantBatch_ = false;
  std::optional<Batch> ready_;
  bool stop_ = false;
  std::uint64_t flushAsked_ = 0, flushDone_ = 0;
  bool lastWriteOk_ = true;
  std::size_t stored_ = 0;  // rows in the outbox after the last write
  std::size_t sent_ = 0, dropped_ = 0, refused_ = 0;
  std::string apiKey_;  // the writer puts it in each batch it cuts
  bool warnedDrop_ = false;
  std::unique_ptr<Outbox> outbox_;
  std::thread writer_;

  // Main thread only.
  std::optional<Batch> current_;
  engine::net::RequestId requestId_ = 0;
  double retryDelay_ = 0;
  int failures_ = 0;  // in a row
  std::chrono::steady_clock::time_point nextTry_{};
  std::function<CollectorAddress()> collector_;
  bool collectorReady_ = true;
  std::optional<std::string> followedUrl_;  // the address the last log line named
  std::chrono::steady_clock::time_point nextCollectorRead_{};
};

// Reads /proc/net/route: true when any interface other than loopback has a route.
bool HasNetworkRoute();

}  // namespace services::analytics
