/*
 * Turns game and ad calls into named events, queues them in memory and moves them through a local
 * outbox to a collector. The main thread queues events and sends batches; the writer thread does
 * the database work and cuts the batches. They meet in the members guarded by mutex_: the writer
 * leaves a batch in ready_, Update moves it to current_ and sends it, and Retire hands the row ids
 * back through acked_ so the next write deletes them. Flush has to come before StopWriter, because
 * it waits for the writer's answer.
 */
#include "services/analytics/Analytics.h"

#include <chrono>
#include <thread>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/net/Url.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/Param.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace services::analytics {

Analytics* Analytics::Instance = nullptr;

namespace {
// The installation's own random id, the events' distinct_id: never a device id.
constexpr const char* kInstallIdKey = "uc.analytics.installId";
constexpr auto kFlushWait = std::chrono::seconds(3);
constexpr auto kCollectorReadEvery = std::chrono::milliseconds(500);
// The longest a quit waits for the answer to a batch already sent.
constexpr auto kQuitWait = std::chrono::milliseconds(1000);

// A 4xx that no number of tries will turn into an acceptance of this batch.
bool RefusedForGood(int status) {
  // For example 400 or 413 drops the batch, while 401, 429 and 503 leave it in hand for another
  // try.
  return status >= 400 && status < 500 && status != 401 && status != 403 && status != 408 && status != 429;
}
}  // namespace

bool HasNetworkRoute() {
  std::ifstream in("/proc/net/route");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string iface;
    if (s >> iface && iface != "lo") return true;
  }
  return false;
}

// The writer thread starts last: outbox_, stored_ and apiKey_ are set here without the lock, which
// is sound only while no other thread runs.
Analytics::Analytics(Settings s) : settings_(std::move(s)), reachable_(HasNetworkRoute) {
  Instance = this;
  apiKey_ = settings_.apiKey;
  auto& prefs = engine::Prefs();
  distinctId_ = prefs.GetString(kInstallIdKey);
  if (distinctId_.empty()) {
    distinctId_ = uuids_.Next();
    prefs.SetString(kInstallIdKey, distinctId_);
  }
  if (!settings_.logFile.empty()) {
    log_ = std::fopen(settings_.logFile.c_str(), "a");
    if (!log_) engine::log::Error("analytics: cannot open event log {}; events are not logged", settings_.logFile.string());
  }
  std::string err;
  outbox_ = Outbox::Open(settings_.outboxFile, settings_.maxEvents, &err);
  if (!outbox_) {
    engine::log::Error("analytics: {}; events are kept in memory only (up to {})", err, settings_.maxEvents);
  } else {
    stored_ = outbox_->Count();
    if (stored_) engine::log::Info("analytics: {} events waiting in the outbox", stored_);
  }
  if (settings_.apiKey.empty()) engine::log::Warn("analytics: no project key set; the collector may refuse the batches");
  writer_ = std::thread([this] { WriterLoop(); });
}

Analytics::~Analytics() {
  StopWriter();
  if (log_) std::fclose(log_);
  if (Instance == this) Instance = nullptr;
}

void Analytics::SetRevenueMultipliers(int impressAds, int superImpressionAds) {
  impressMul_ = impressAds;
  superMul_ = superImpressionAds;
}

// ---------------------------------------------------------------- the game's events

void Analytics::LogEarnCurrency(const std::string& position) {
  Log({"Earn_vitual_currency", {{"position_currency", position}}});
}
void Analytics::LogSpendCurrency(const std::string& position) {
  Log({"Spend_vitual_currency", {{"position_currency", position}}});
}
void Analytics::LogReasonDie(const std::string& reason) { Log({"Lose_reason", {{"reason", reason}}}); }
void Analytics::LogButton(const std::string& name) { Log({"Button_click", {{"button", name}}}); }
void Analytics::LogMission(const std::string& type) { Log({"Mission_complete", {{"mission_step", type}}}); }
void Analytics::LogUpgrade(const std::string& track, int level) {
  Log({"Upgrade_" + track, {{track, static_cast<long long>(level)}}});
}
void Analytics::LogEventName(const std::string& name) {
  Log({name, {{name, name}}});
  // The dashboards' people read this line in the player's log: a plain information line.
  engine::log::Info("Log{}", name);
}

int Analytics::RaiseCounter(const char* key) {
  auto& prefs = engine::Prefs();
  int n = prefs.GetInt(key, 0) + 1;
  prefs.SetInt(key, n);
  return n;
}
void Analytics::LogStartGame() { Log({"Start_game", {{"start_number", static_cast<long long>(RaiseCounter("Restart"))}}}); }
void Analytics::LogLoseGame() { Log({"Lose_Game", {{"lose_number", static_cast<long long>(RaiseCounter("Die"))}}}); }

void Analytics::LogTimePlay() {
  auto& prefs = engine::Prefs();
  // While a fetch is under way nothing is marked as done, so a later call can still start the
  // report; once FIRST_PLAY exists, calls return here.
  if (Fetching() || prefs.HasKey(game::Param::FIRST_PLAY)) return;
  StartRoutine(TimePlay());
  // At once: a restart during the first play must not start the report again.
  prefs.SetInt(game::Param::FIRST_PLAY, 1);
}

engine::Routine Analytics::TimePlay() {
  // Each number is the wait since the previous mark, not the total: 10 + 10 + 10 + 15 seconds
  // reach "_45s", and all ten add up to 600.
  static constexpr std::pair<float, const char*> kMarks[] = {
      {10, "_10s"}, {10, "_20s"}, {10, "_30s"}, {15, "_45s"}, {15, "_60s"},
      {30, "_90s"}, {30, "_120s"}, {60, "_180s"}, {120, "_300s"}, {300, "_600s"}};
  for (auto [wait, mark] : kMarks) {
    co_await engine::RealSeconds{wait};
    // A mark that falls within a fetch is skipped, not postponed; the waits go on, so the later
    // marks keep their times.
    if (!Fetching()) Log({"Timeplay", {{"first_timeplay", std::string(mark)}}});
  }
}

// ---------------------------------------------------------------- the ad layer's events

void Analytics::LogEventAds(const std::string& adType, const std::string& placement, bool stat) {
  if (Fetching()) return;
  Log({"Ads_status",
       {{"ads_pos", placement},
        {"ads_stat", std::string(stat ? "True" : "False")},
        {"ads_type", adType},
        {"internets", std::string(reachable_ && reachable_() ? "true" : "false")}}});
}
void Analytics::LogFAAdsCount() { Log({"show_FA_ads", {}}); }
void Analytics::LogRwAdsCount() { Log({"show_rw_ads", {}}); }
void Analytics::LogRwFAAdsCount() { Log({"show_rwfa_ads", {}}); }

void Analytics::LogAdImpression(const std::string& platform, const std::string& adUnitName, const std::string& /*placement*/,
                                const std::string& adFormat, double revenue, const std::string& adNetwork) {
  if (Fetching()) return;
  if (readMul_) std::tie(impressMul_, superMul_) = readMul_();
  auto impression = [&](const char* name, double value) {
    Log({name,
         {{"ad_platform", platform},
          {"ad_unit_name", adUnitName},
          {"ad_format", adFormat},
          {"value", value},
          {"currency", std::string("USD")},
          {"ad_source", adNetwork}}});
  };
  impression("ad_impression", impressMul_ * revenue);
  impression("super_impression_ads", superMul_ * revenue);
  // The attribution record: the revenue as the source reported it, never multiplied.
  Log({"ad_revenue", {{"source", platform}, {"revenue", revenue}, {"currency", std::string("USD")}}});
}

// ---------------------------------------------------------------- the queue and the outbox

void Analytics::Log(Event e) {
  // Time and uuid are fixed here, so an event that goes back to the queue after a failed write
  // keeps both.
  Pending p{std::move(e), std::chrono::system_clock::now(), uuids_.Next()};
  if (log_) {
    std::string line = RecordJson(p.event, distinctId_, p.uuid, IsoUtc(p.at));
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), log_);
    std::fflush(log_);
  }
  bool warn = false;
  {
    std::lock_guard lock(mutex_);
    // At a bound of 10000, event 10001 pushes out the first. The warning is only noted under the
    // lock and logged after it is released.
    if (queue_.size() >= settings_.maxEvents) {
      queue_.pop_front();
      ++dropped_;
      warn = !warnedDrop_;
      warnedDrop_ = true;
    }
    queue_.push_back(std::move(p));
  }
  if (warn) engine::log::Warn("analytics: more than {} events waiting; the oldest are dropped", settings_.maxEvents);
}

void Analytics::WriterLoop() {
  std::unique_lock lock(mutex_);
  const auto period = std::chrono::duration<double>(settings_.writeEverySeconds);
  while (true) {
    wake_.wait_for(lock, period, [&] { return stop_ || flushAsked_ != flushDone_ || !acked_.empty(); });
    WriteOnce(lock);
    if (stop_ && queue_.empty()) break;
    if (stop_ && !lastWriteOk_) break;  // nothing more will succeed; the log says so
  }
}

// Called with the lock held; drops it around the disk work.
void Analytics::WriteOnce(std::unique_lock<std::mutex>& lock) {
  // Ticket, queue and ids are taken under one hold of the lock, so a write that answers a Flush
  // ticket has taken whatever was still queued when it was asked.
  std::uint64_t asked = flushAsked_;
  std::deque<Pending> take;
  take.swap(queue_);
  std::vector<std::int64_t> acked;
  acked.swap(acked_);
  bool want = wantBatch_ && !ready_;
  const std::string apiKey = apiKey_;
  lock.unlock();

  std::vector<std::string> records;
  records.reserve(take.size());
  for (const auto& p : take) records.push_back(RecordJson(p.event, distinctId_, p.uuid, IsoUtc(p.at)));
  std::size_t dropped = 0;
  bool ok = true;
  std::optional<Batch> batch;
  std::size_t stored = 0;
  if (outbox_) {
    ok = outbox_->Write(records, acked, &dropped);
    if (ok && want) {
      auto rows = outbox_->Oldest(settings_.batchSize);
      if (!rows.empty()) {
        Batch b;
        records.clear();
        for (auto& r : rows) {
          b.ids.push_back(r.id);
          records.push_back(std::move(r.record));
        }
        b.apiKey = apiKey;
        b.body = Gzip(BatchBody(apiKey, records));
        // An empty result from Gzip makes no batch; wantBatch_ stays set and the next write tries
        // again.
        if (!b.body.empty()) batch = std::move(b);
      }
    }
    stored = outbox_->Count();
  }

  lock.lock();
  // New events may have arrived during the disk work, so the old ones are pushed in front, last
  // first: [a, b] put back before [c] gives [a, b, c]. Beyond the bound the oldest go, as in Log.
  if (!outbox_ || !ok) {
    // Not in the outbox: back to the front of the queue, in order, for the next write.
    for (auto it = take.rbegin(); it != take.rend(); ++it) queue_.push_front(std::move(*it));
    while (queue_.size() > settings_.maxEvents) {
      queue_.pop_front();
      ++dropped_;
    }
  }
  if (batch) {
    ready_ = std::move(batch);
    wantBatch_ = false;
  }
  if (dropped > 0) {
    dropped_ += dropped;
    if (!warnedDrop_) engine::log::Warn("analytics: outbox holds {} events; the oldest are dropped", settings_.maxEvents);
    warnedDrop_ = true;
  }
  stored_ = stored;
  // Without an outbox this is false, so Flush reports failure and a stopping writer ends instead
  // of looping over events it cannot store.
  lastWriteOk_ = ok && outbox_;
  flushDone_ = asked;
  written_.notify_all();
}

// Takes a ticket and waits until a write has covered it. If flushAsked_ was 4, the ticket is 5,
// and a write that began with 4 does not count. False also comes back when the writer is stopped
// or the wait of kFlushWait runs out.
bool Analytics::Flush() {
  std::unique_lock lock(mutex_);
  if (!writer_.joinable()) return false;
  std::uint64_t ticket = ++flushAsked_;
  wake_.notify_one();
  written_.wait_for(lock, kFlushWait, [&] { return flushDone_ >= ticket; });
  return flushDone_ >= ticket && lastWriteOk_;
}

Counts Analytics::counts() const {
  std::lock_guard lock(mutex_);
  return {stored_ + queue_.size(), sent_, dropped_, refused_};
}

// Called from OnDestroy and again from the destructor; the second call finds the thread joined and
// returns. The lock is released before join, since the writer needs it to finish.
void Analytics::StopWriter() {
  {
    std::lock_guard lock(mutex_);
    if (!writer_.joinable()) return;
    stop_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

// ---------------------------------------------------------------- uploads (main thread)

void Analytics::Start() {
  if (!collector_ && settings_.url.empty()) engine::log::Info("analytics: no collector address; events stay in the outbox");
}

void Analytics::SetCollectorSource(std::function<CollectorAddress()> read) {
  collector_ = std::move(read);
  nextCollectorRead_ = {};
}

// While the choice is open, only collectorReady_ changes: Update then sends nothing, and the
// former address and key stay. followedUrl_ starts unset rather than empty, so a first empty
// address is logged too.
void Analytics::FollowCollector(const CollectorAddress& a) {
  collectorReady_ = a.ready;
  if (!a.ready) return;
  if (!followedUrl_ || *followedUrl_ != a.url) {
    if (a.url.empty()) engine::log::Info("analytics: no collector address; events stay in the outbox");
    else engine::log::Info("analytics: events go to the collector at {} ({})", engine::net::HostOf(a.url), a.from);
    followedUrl_ = a.url;
  }
  if (a.url != settings_.url) {
    // A new address owes nothing to the old one's failures.
    settings_.url = a.url;
    failures_ = 0;
    retryDelay_ = 0;
    nextTry_ = {};
  }
  std::lock_guard lock(mutex_);
  apiKey_ = a.apiKey;
}

void Analytics::Update() {
  const auto now = std::chrono::steady_clock::now();
  if (collector_ && now >= nextCollectorRead_) {
    nextCollectorRead_ = now + kCollectorReadEvery;
    FollowCollector(collector_());
  }
  // A request in flight stops here, so current_ is not replaced or reset while its answer is
  // awaited.
  if (!collectorReady_ || settings_.url.empty() || !http || requestId_ != 0) return;
  {
    std::lock_guard lock(mutex_);
    // Cut with another project key than the one now set: cut again from the same rows.
    if (current_ && current_->apiKey != apiKey_) current_.reset();
    // A batch cut before the key changed can still turn up here, because the writer copies the key
    // before its disk work.
    if (ready_ && ready_->apiKey != apiKey_) ready_.reset();
    if (!current_) {
      if (ready_) {
        current_ = std::move(ready_);
        // A moved-from optional still holds a value, so without the reset ready_ would look full
        // and the writer would cut nothing more.
        ready_.reset();
      } else {
        wantBatch_ = true;  // the writer cuts one at its next write
        return;
      }
    }
  }
  if (now < nextTry_) return;
  SendCurrent();
}

// Ends the batch in current_, which must be set. The ids and the wish for a new batch go in under
// one lock, so the same write deletes these rows and then cuts the next batch.
void Analytics::Retire(bool refused) {
  const std::size_t n = current_->ids.size();
  failures_ = 0;
  retryDelay_ = 0;
  {
    std::lock_guard lock(mutex_);
    acked_.insert(acked_.end(), current_->ids.begin(), current_->ids.end());
    (refused ? refused_ : sent_) += n;
    // An estimate until the next write counts the rows; the min keeps the unsigned value from
    // wrapping, so 3 - 5 gives 0.
    stored_ -= std::min(stored_, n);
    wantBatch_ = true;
  }
  wake_.notify_one();
  current_.reset();
}

// The body is copied into the request, so current_ keeps the same bytes for a retry. Trailing
// slashes go first: an address ending in / still gives a single one before batch.
void Analytics::SendCurrent() {
  std::string url = settings_.url;
  while (!url.empty() && url.back() == '/') url.pop_back();
  engine::net::Request r{.method = "POST",
                         .url = url + "/batch/",
                         .headers = {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}},
                         .body = current_->body,
                         .timeoutSeconds = settings_.timeoutSeconds,
                         .maxBytes = 64 * 1024};
  const std::size_t n = current_->ids.size();
  requestId_ = http->Send(std::move(r), [this, n](const engine::net::Response& res) {
    requestId_ = 0;
    if (res.ok && RefusedForGood(res.status)) {
      engine::log::Error("analytics: the collector refused a batch of {} events for good (HTTP {}); they are dropped", n,
                         res.status);
      Retire(true);
      return;
    }
    bool accepted = res.ok && res.status >= 200 && res.status < 300;
    if (accepted) {
      // With exceptions off, a broken body parses to a discarded value, which is not an object; so
      // a 200 with an HTML page or a JSON array counts as a failure.
      auto j = nlohmann::json::parse(res.body, nullptr, false);
      accepted = j.is_object();
    }
    if (!accepted) {
      // With the default settings the waits run 2, 4, 8 up to 256 seconds, then stay at 300, since
      // 512 is cut to the maximum.
      retryDelay_ = retryDelay_ == 0 ? settings_.firstRetrySeconds : std::min(retryDelay_ * 2, settings_.maxRetrySeconds);
      nextTry_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(retryDelay_));
      std::string why = !res.ok ? res.error : res.status < 200 || res.status >= 300 ? "HTTP " + std::to_string(res.status)
                                                                                    : "an answer that is not JSON";
      // One warning per run of failures: a day offline is one line, not hundreds.
      if (failures_++ == 0)
        engine::log::Warn("analytics: batch of {} not accepted ({}); kept, trying again with growing delays", n, why);
      else
        engine::log::Debug("analytics: batch of {} not accepted ({}); next try in {:.1f} s", n, why, retryDelay_);
      return;
    }
    if (failures_ > 0) engine::log::Info("analytics: the collector accepts batches again after {} failed tries", failures_);
    Retire(false);
  });
}

void Analytics::OnApplicationPause(bool paused) {
  if (!paused) return;
  std::lock_guard lock(mutex_);
  ++flushAsked_;  // written at once by the writer; the frame does not wait for it
  wake_.notify_one();
}

void Analytics::OnApplicationQuit() {
  // A batch on its way may already be with the collector: its answer is waited for a moment, so
  // that the outbox does not keep (and the next start send again) what was delivered.
  const auto until = std::chrono::steady_clock::now() + kQuitWait;
  // The handler in SendCurrent sets requestId_ to 0, which ends the wait early. Poll is called
  // here because no further frame runs while this loop holds the main thread.
  while (requestId_ != 0 && http && std::chrono::steady_clock::now() < until) {
    http->Poll();
    if (requestId_ != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Comes after the wait, so that rows retired by a late answer are deleted in this last write.
  if (!Flush()) engine::log::Error("analytics: the last events could not be written to the outbox");
}

void Analytics::OnDestroy() {
  if (requestId_ && http) http->Cancel(requestId_);
  requestId_ = 0;
  // Acknowledged rows still waiting for removal go with the last write.
  Flush();
  StopWriter();
}

}  // namespace services::analytics
