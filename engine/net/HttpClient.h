#pragma once
// HttpClient: HTTP(S) requests that never hold up a frame. Send() hands a request to libcurl's
// multi interface and returns at once; Poll() (called by Update(), so once a frame in the
// persistent scene) advances every transfer without waiting and runs the completion callbacks
// of those that finished, on the thread that polls (the main thread), never inside Send() and
// never from another thread. Each request gets exactly one callback (a failure is a Response
// with ok == false and a short reason, logged once with the URL's host only, never its path or
// query) unless it is cancelled first: Cancel() frees the transfer and its callback never runs.
// The client owns the transfers and copies of everything in the Request; the caller owns the
// callback's captures and must Cancel before they go (or keep them alive). A callback may Send
// or Cancel freely; it must not destroy the client, and a Poll() inside a callback does nothing.
// Only http and https are allowed (redirects included), TLS peers and host names are verified,
// and no request outlives its timeout or grows past its size cap. Main thread only.
//
// Services reach the game's one client by link: engine::Link<engine::net::HttpClient> http{this, "http"}.
// A test may construct one on its own and call Poll() in a bounded loop.
#include "engine/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

// Every member has an initializer, so `Request{.url = u, .timeoutSeconds = 2}` builds without
// a missing-initializer warning.
struct Request {
  std::string method = "GET";                                   // GET or POST
  std::string url{};                                            // http:// or https://
  std::vector<std::pair<std::string, std::string>> headers{};  // no line breaks, no ':' in names
  std::string body{};                                           // POST body
  double timeoutSeconds = 5.0;     // whole transfer, connect included; must be > 0
  std::size_t maxBytes = 1 << 20;  // a larger body fails the request ("too large")
  int maxRedirects = 3;            // more fails it ("too many redirects"); 0: none followed
};

struct Response {
  bool ok = false;      // the transfer completed (any HTTP status); false: timeout, refused, too large, ...
  int status = 0;       // HTTP status, 0 when !ok
  std::string body{};   // empty when !ok
  std::string error{};  // short reason when !ok ("timeout", "connection refused", "too large", ...)
  double seconds = 0;   // wall time from Send to completion
  // The final answer's headers as sent (names in the server's case; a redirect's are not kept).
  std::vector<std::pair<std::string, std::string>> headers{};
};

using RequestId = std::uint64_t;  // 0 is never a valid id

class HttpClient : public engine::Component {
 public:
  HttpClient();
  ~HttpClient() override;

  // Never blocks. A request that cannot start (bad method, URL or limits) still gets its
  // callback, with ok == false, at the next Poll().
  RequestId Send(Request r, std::function<void(const Response&)> done);
  // `done` is never called for `id`; unknown or finished ids are ignored.
  void Cancel(RequestId id);
  // Advances every transfer without waiting and runs the callbacks of those that finished.
  void Poll();
  // Requests sent whose callback has not run yet (and that were not cancelled).
  std::size_t inFlight() const { return transfers_.size(); }

  void Update() override { Poll(); }

  struct Transfer;  // one request's libcurl handle and buffers (HttpClient.cpp)

 private:
  void Finish(Transfer& t, int curlCode);
  void Fail(Transfer& t, std::string reason);

  void* multi_ = nullptr;  // CURLM*, kept out of this header
  RequestId nextId_ = 1;
  std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
  std::vector<RequestId> done_;  // finished, callback not yet run (in completion order)
  bool polling_ = false;
};

}  // namespace engine::net
