#pragma once
// A collector of analytics batches on an httplib::Server, for the tests and for trying by hand
// (analytics_collector.cpp serves it on 127.0.0.1). POST /batch/ takes {"api_key", "batch": [...]}
// plain or gzip (Content-Encoding: gzip), checks every event's shape, keeps each event and
// answers {"status": 1}. A uuid seen before is counted as a duplicate and not kept again, so a
// report shows whether a client ever sent an event twice. Modes for the failures a client must
// survive: fail (500, or failStatus), stall (holds the answer back), garbage (200 with a body that
// is not JSON), refuse (400 to every batch, which the client must drop).
// GET /report: {"batches", "gzipBatches", "events", "duplicates", "rejected"}; POST /mode with the mode's name.
#include "services/analytics/Record.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace collector {

enum class Mode { ok, fail, stall, garbage, refuse };

inline bool ParseMode(const std::string& s, Mode* m) {
  if (s == "ok") *m = Mode::ok;
  else if (s == "fail") *m = Mode::fail;
  else if (s == "stall") *m = Mode::stall;
  else if (s == "garbage") *m = Mode::garbage;
  else if (s == "refuse") *m = Mode::refuse;
  else return false;
  return true;
}

class Collector {
 public:
  // `outFile`: every kept event appended as a JSON line; empty: kept in memory only.
  // `stall`: how an answer is held back in stall mode.
  explicit Collector(std::string outFile = {},
                     std::function<void()> stall = [] { std::this_thread::sleep_for(std::chrono::seconds(60)); })
      : outFile_(std::move(outFile)), stall_(std::move(stall)) {}

  std::atomic<Mode> mode{Mode::ok};
  std::atomic<int> failStatus{500};  // what fail mode answers

  struct Report {
    std::size_t batches = 0, gzipBatches = 0, events = 0, duplicates = 0, rejected = 0;
  };

  void Install(httplib::Server& server) {
    server.Post("/batch/", [this](const httplib::Request& req, httplib::Response& res) { OnBatch(req, res); });
    server.Get("/report", [this](const httplib::Request&, httplib::Response& res) {
      Report r = report();
      res.set_content(nlohmann::json{{"batches", r.batches}, {"gzipBatches", r.gzipBatches}, {"events", r.events}, {"duplicates", r.duplicates},
                                     {"rejected", r.rejected}}.dump(),
                      "application/json");
    });
    server.Post("/mode", [this](const httplib::Request& req, httplib::Response& res) {
      Mode m;
      if (!ParseMode(req.body, &m)) {
        res.status = 400;
        res.set_content("modes: ok fail stall garbage refuse\n", "text/plain");
        return;
      }
      mode = m;
      res.set_content("{\"status\":1}", "application/json");
    });
  }

  Report report() const {
    std::lock_guard lock(mutex_);
    return report_;
  }
  // The kept events, in arrival order.
  std::vector<nlohmann::json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void Reject(httplib::Response& res, const std::string& why) {
    {
      std::lock_guard lock(mutex_);
      ++report_.rejected;
    }
    res.status = 400;
    res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
  }

  void OnBatch(const httplib::Request& req, httplib::Response& res) {
    switch (mode.load()) {
      case Mode::refuse: return Reject(res, "refusing on purpose");
      case Mode::fail:
        res.status = failStatus.load();
        res.set_content("{\"error\":\"failing on purpose\"}", "application/json");
        return;
      case Mode::stall:
        stall_();
        res.status = 503;
        return;
      case Mode::garbage:
        res.set_content("\x1f<html>not an answer", "text/html");
        return;
      case Mode::ok: break;
    }
    std::string body = req.body;
    // cpp-httplib inflates gzip bodies itself when it is built with zlib; a body still carrying
    // the gzip magic was not, and is inflated here.
    if (body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x1f && static_cast<unsigned char>(body[1]) == 0x8b) {
      std::string plain;
      if (!services::analytics::Gunzip(body, &plain)) return Reject(res, "bad gzip");
      body = std::move(plain);
    }
    auto doc = nlohmann::json::parse(body, nullptr, false);
    if (!doc.is_object() || !doc.contains("api_key") || !doc["api_key"].is_string() || !doc.contains("batch") ||
        !doc["batch"].is_array())
      return Reject(res, "want {\"api_key\": string, \"batch\": [...]}");
    for (const auto& e : doc["batch"]) {
      bool shaped = e.is_object() && e.value("event", nlohmann::json()).is_string() &&
                    e.value("distinct_id", nlohmann::json()).is_string() &&
                    e.value("properties", nlohmann::json()).is_object() &&
                    e.value("timestamp", nlohmann::json()).is_string() && e.value("uuid", nlohmann::json()).is_string();
      if (!shaped) return Reject(res, "an event wants event, distinct_id, properties, timestamp, uuid");
    }
    {
      std::lock_guard lock(mutex_);
      ++report_.batches;
      if (req.get_header_value("Content-Encoding") == "gzip") ++report_.gzipBatches;
      std::ofstream out;
      if (!outFile_.empty()) out.open(outFile_, std::ios::app);
      for (auto e : doc["batch"]) {
        if (!uuids_.insert(e["uuid"].get<std::string>()).second) {
          ++report_.duplicates;
          continue;
        }
        ++report_.events;
        e["api_key"] = doc["api_key"];
        if (out) out << e.dump() << "\n";
        events_.push_back(std::move(e));
      }
    }
    res.set_content("{\"status\":1}", "application/json");
  }

  std::string outFile_;
  std::function<void()> stall_;
  mutable std::mutex mutex_;
  Report report_;
  std::set<std::string> uuids_;
  std::vector<nlohmann::json> events_;
};

}  // namespace collector
