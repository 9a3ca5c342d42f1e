#pragma once
// The configuration server's one route: any GET path answers with the document, or with the
// fault the mode asks for. Header-only, so the tool and the tests serve the same answers
// (the tests through their in-process server, with their own wait that teardown can cut short).
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tools::config_server {

struct Mode {
  bool fail500 = false;     // HTTP 500
  bool garbage = false;     // a body that is not JSON
  bool wrongTypes = false;  // every number member sent as a one-element list
  int slowMs = 0;           // wait this long before answering
  int hugeMb = 0;           // a body of this many MiB (never built whole: sent in pieces)
};

// What the server answers; shared with the server's thread, so behind a lock.
class Document {
 public:
  void Set(std::string body, Mode mode = {}) {
    std::lock_guard lock(m_);
    body_ = std::move(body);
    mode_ = mode;
  }
  void SetMode(Mode mode) {
    std::lock_guard lock(m_);
    mode_ = mode;
  }
  int hits() const {
    std::lock_guard lock(m_);
    return hits_;
  }
  std::pair<std::string, Mode> Take() {
    std::lock_guard lock(m_);
    ++hits_;
    return {body_, mode_};
  }

 private:
  mutable std::mutex m_;
  std::string body_ = "{}";
  Mode mode_;
  int hits_ = 0;
};

// Every int member of the object as [value]; other members as they are.
inline std::string WithWrongTypes(const std::string& body) {
  auto doc = nlohmann::json::parse(body, nullptr, false);
  if (!doc.is_object()) return body;
  for (auto& [key, value] : doc.items())
    if (value.is_number()) value = nlohmann::json::array({value});
  return doc.dump();
}

using Wait = std::function<void(std::chrono::milliseconds)>;

inline void AddRoutes(httplib::Server& server, Document& doc, Wait wait = {}) {
  server.Get(R"(/.*)", [&doc, wait](const httplib::Request&, httplib::Response& res) {
    auto [body, mode] = doc.Take();
    if (mode.slowMs > 0) {
      auto ms = std::chrono::milliseconds(mode.slowMs);
      if (wait) wait(ms);
      else std::this_thread::sleep_for(ms);
    }
    if (mode.fail500) {
      res.status = 500;
      res.set_content("{\"error\":\"server fault\"}", "application/json");
    } else if (mode.garbage) {
      res.set_content("<html>not a configuration}", "application/json");
    } else if (mode.hugeMb > 0) {
      const std::size_t total = static_cast<std::size_t>(mode.hugeMb) << 20;
      res.set_content_provider(total, "application/json", [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        static const std::string piece(64 * 1024, ' ');
        (void)offset;
        return sink.write(piece.data(), std::min(length, piece.size()));
      });
    } else {
      res.set_content(mode.wrongTypes ? WithWrongTypes(body) : body, "application/json");
    }
  });
}

}  // namespace tools::config_server
