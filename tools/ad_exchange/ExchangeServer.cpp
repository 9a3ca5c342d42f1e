/*
 * Serves auctions, notices, creatives and a control endpoint from an httplib server on its own
 * thread, and can answer with a chosen fault instead of a real result. Start binds the port,
 * builds the exchange with that port in its base address, registers the routes and then starts the
 * thread. Handlers, setters and Records share the fault, latency, exchange and record list under
 * mutex_. Stop wakes delayed handlers before it joins the thread.
 */
#include "tools/ad_exchange/ExchangeServer.h"

#include "engine/core/Log.h"
#include "tools/ad_exchange/PngWrite.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace tools {

using nlohmann::json;

namespace {

// Text that came from outside may not be UTF-8: written with replacement characters, not thrown.
std::string Text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }
constexpr double kTimeoutFaultSeconds = 30;
constexpr std::size_t kHugeBytes = 4u << 20;

// The one table for both directions: ParseFault looks up by name and FaultName by value, so a new
// fault needs a row here to be selectable.
const std::pair<ExchangeFault, const char*> kFaults[] = {
    {ExchangeFault::None, "none"},       {ExchangeFault::Http500, "500"}, {ExchangeFault::Garbage, "garbage"},
    {ExchangeFault::Timeout, "timeout"}, {ExchangeFault::Huge, "huge"},   {ExchangeFault::WrongTypes, "types"},
    {ExchangeFault::BadImage, "badimage"}, {ExchangeFault::HugeImage, "hugeimage"}};
constexpr int kPictureW = 640, kPictureH = 360;
}  // namespace

// Leaves `out` untouched when the name is unknown.
bool ParseFault(const std::string& name, ExchangeFault& out) {
  for (auto [f, n] : kFaults)
    if (name == n) return out = f, true;
  return false;
}

const char* FaultName(ExchangeFault f) {
  for (auto [k, n] : kFaults)
    if (k == f) return n;
  return "?";
}

ExchangeServer::ExchangeServer(services::ads::HouseCatalog catalog, std::uint64_t seed)
    : catalog_(std::move(catalog)), seed_(seed), server_(std::make_unique<httplib::Server>()) {}

ExchangeServer::~ExchangeServer() { Stop(); }

std::string ExchangeServer::AuctionUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/openrtb2/auction";
}

int ExchangeServer::Start(int port) {
  // A second Start while the thread exists returns the current port and ignores the one asked for.
  if (thread_.joinable()) return port_;
  // Binding happens on the caller's thread, so a failure can be returned and a port picked by the
  // system is known before the exchange needs it.
  const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    engine::log::Error("ad_exchange: cannot listen on 127.0.0.1:{}", port);
    return 0;
  }
  port_ = bound;
  exchange_ = std::make_unique<services::ads::HouseExchange>(catalog_, seed_,
                                                             "http://127.0.0.1:" + std::to_string(port_) + "/");
  server_->Post("/openrtb2/auction", [this](const httplib::Request& req, httplib::Response& res) {
    // 204 with an empty body is the starting point; HandleAuction overwrites what its case needs.
    int status = 204;
    std::string body, type = "application/json";
    HandleAuction(req.body, status, body, type);
    res.status = status;
    if (!body.empty()) res.set_content(body, type.c_str());
  });
  server_->Get(R"(/notice/(win|billing|loss))", [this](const httplib::Request& req, httplib::Response& res) {
    std::string where = req.path;
    std::string query;
    for (auto& [k, v] : req.params) query += (query.empty() ? "?" : "&") + k + "=" + v;
    std::lock_guard lock(mutex_);
    records_.push_back({req.matches[1], where + query});
    res.status = 200;
  });
  server_->Get(R"(/creative/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    int status = 404;
    std::string body;
    HandleCreative(req.matches[1], status, body);
    res.status = status;
    if (!body.empty()) res.set_content(body, status == 200 ? "image/png" : "text/plain");
  });
  server_->Get("/requests", [this](const httplib::Request&, httplib::Response& res) {
    json list = json::array();
    for (const ExchangeRecord& r : Records()) {
      // Auction bodies are embedded as JSON values, other records as strings. An auction body that
      // does not parse is listed as its raw text.
      json body = r.kind == "auction" ? json::parse(r.body, nullptr, false) : json(r.body);
      if (body.is_discarded()) body = r.body;
      list.push_back({{"kind", r.kind}, {"body", body}});
    }
    res.set_content(Text(json{{"requests", list}}), "application/json");
  });
  server_->Post("/control", [this](const httplib::Request& req, httplib::Response& res) {
    json c = json::parse(req.body, nullptr, false);
    ExchangeFault f = ExchangeFault::None;
    if (!c.is_object()) return res.status = 400, res.set_content("not a JSON object", "text/plain");
    // An unknown fault returns here, before latency or fill is touched. Further down, a latency or
    // fill that is not a number is skipped and the answer is still 200.
    if (auto it = c.find("fault"); it != c.end()) {
      if (!it->is_string() || !ParseFault(it->get<std::string>(), f))
        return res.status = 400, res.set_content("unknown fault", "text/plain");
      SetFault(f);
    }
    if (auto it = c.find("latency_ms"); it != c.end() && it->is_number()) SetLatency(it->get<double>() / 1000);
    if (auto it = c.find("fill"); it != c.end() && it->is_number()) SetFill(it->get<double>());
    res.status = 200;
  });
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // httplib's stop() does nothing before the loop runs, so a Stop right after Start would leave
  // the thread in accept(): wait (bounded) for the loop.
  for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void ExchangeServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock that Wait holds while checking it, so a handler about to sleep cannot
    // miss the wake-up. Without this, the join below could last as long as a handler's delay.
    stopping_ = true;
  }
  stopCv_.notify_all();
  // After the join the thread is no longer joinable, so a repeated Stop, such as the destructor's,
  // skips this block.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

// Takes mutex_ itself, so a caller must not hold it. Once stopping_ is set it returns at once.
void ExchangeServer::Wait(double seconds) {
  if (seconds <= 0) return;
  std::unique_lock lock(mutex_);
  stopCv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

void ExchangeServer::SetFault(ExchangeFault f) {
  std::lock_guard lock(mutex_);
  fault_ = f;
}

void ExchangeServer::SetLatency(double seconds) {
  std::lock_guard lock(mutex_);
  latency_ = std::max(0.0, seconds);
}

void ExchangeServer::SetFill(double fill) {
  std::lock_guard lock(mutex_);
  // Works on a copy, so catalog_ keeps its own rates and a negative fill brings them back. A fill
  // of 1.7 becomes 1.
  services::ads::HouseCatalog c = catalog_;
  if (fill >= 0) {
    c.defaults.fill = std::min(1.0, fill);
    for (auto& [tag, rule] : c.tags) rule.fill = std::min(1.0, fill);
  }
  // The replacement exchange starts again from the same seed.
  exchange_ = std::make_unique<services::ads::HouseExchange>(std::move(c), seed_,
                                                             "http://127.0.0.1:" + std::to_string(port_) + "/");
}

std::vector<ExchangeRecord> ExchangeServer::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void ExchangeServer::HandleCreative(const std::string& id, int& status, std::string& out) {
  ExchangeFault fault;
  const services::ads::HouseCreative* c = nullptr;
  // Held to the end of the method: `c` comes from exchange_, which SetFill replaces under this
  // same lock.
  std::lock_guard lock(mutex_);
  records_.push_back({"creative", id});
  fault = fault_;
  c = exchange_->FindCreative(id);
  if (!c) {
    status = 404, out = "no such creative";
    return;
  }
  status = 200;
  if (fault == ExchangeFault::BadImage) {
    // A PNG whose header is sound and whose pixel data is noise: only the decoder finds out.
    std::vector<std::uint8_t> px(64 * 64 * 4, 128);
    out = EncodePng(64, 64, px);
    // Byte 41 is the first byte of pixel data: 8 of signature, 25 of IHDR chunk, then 8 of IDAT
    // length and type. The last 12 bytes are the IEND chunk and stay intact.
    for (std::size_t i = 41; i < out.size() - 12; ++i) out[i] = static_cast<char>(0x55 ^ i);
  } else if (fault == ExchangeFault::HugeImage) {
    // A valid header that claims a picture of 1.6 GB: it must be refused before it is decoded.
    std::vector<std::uint8_t> one(4, 255);
    out = EncodePng(1, 1, one);
    for (int i = 0; i < 2; ++i) {
      const std::uint32_t side = 20000;
      // Width sits at byte 16 and height at byte 20, big-endian: 20000 is written as 00 00 4E 20.
      for (int b = 0; b < 4; ++b) out[16 + i * 4 + b] = static_cast<char>((side >> (24 - 8 * b)) & 0xFF);
    }
  } else {
    out = EncodePng(kPictureW, kPictureH, services::ads::RenderCreative(*c, kPictureW, kPictureH));
  }
}

void ExchangeServer::HandleAuction(const std::string& body, int& status, std::string& out, std::string& type) {
  ExchangeFault fault;
  double latency;
  {
    // Records the request and copies the settings, then lets go of the lock, because Wait locks
    // the same mutex. The record is visible even while the answer is delayed, and a fault set
    // during the delay affects only later requests.
    std::lock_guard lock(mutex_);
    records_.push_back({"auction", body});
    fault = fault_;
    latency = latency_;
  }
  Wait(latency);
  switch (fault) {
    // The picture faults bid as usual, since they show only when the creative is fetched.
    case ExchangeFault::BadImage:
    case ExchangeFault::HugeImage:
    case ExchangeFault::None: {
      std::lock_guard lock(mutex_);
      const services::ads::HttpAnswer a = exchange_->Answer(body);
      status = a.status;
      out = a.body;
      if (a.status == 400) type = "text/plain";
      return;
    }
    case ExchangeFault::Http500: status = 500, out = "exchange fault", type = "text/plain"; return;
    case ExchangeFault::Garbage: status = 200, out = "{\"id\": \"x\", \"seatbid\": [ {\"bid\": [ <<garbage"; return;
    // This wait comes on top of the latency, and Stop cuts it short.
    case ExchangeFault::Timeout: Wait(kTimeoutFaultSeconds); status = 204; return;
    // 4,194,304 bytes of spaces between braces: still valid JSON, so only the size is out of the
    // ordinary.
    case ExchangeFault::Huge: status = 200, out.assign(kHugeBytes, ' '), out.front() = '{', out.back() = '}'; return;
    case ExchangeFault::WrongTypes: {
      json req = json::parse(body, nullptr, false);
      // The request's id is echoed when it is a string, so the wrong types are confined to the bid
      // itself.
      const std::string id = req.is_object() && req.contains("id") && req["id"].is_string() ? req["id"].get<std::string>() : "";
      out = Text(json{{"id", id},
                      {"seatbid", json::array({json{{"bid", json::array({json{{"impid", 1}, {"price", "2.5"}, {"adm", 7}}})}}})}});
      status = 200;
      return;
    }
  }
}

}  // namespace tools
