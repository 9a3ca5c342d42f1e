#include "tools/ad_exchange/LoopbackClient.h"

#include <httplib.h>

namespace tools {

namespace {

// A null `body` means GET; an empty string is still a POST.
LoopbackAnswer Send(int port, const std::string& path, const std::string* body, double timeout) {
  httplib::Client client("127.0.0.1", port);
  // 2.5 seconds becomes 2 s and 500000 us. The limit applies to connecting, reading and writing
  // separately, so a call can take longer in total.
  const auto sec = static_cast<time_t>(timeout);
  const auto usec = static_cast<time_t>((timeout - static_cast<double>(sec)) * 1e6);
  client.set_connection_timeout(sec, usec);
  client.set_read_timeout(sec, usec);
  client.set_write_timeout(sec, usec);
  httplib::Result r = body ? client.Post(path.c_str(), *body, "application/json") : client.Get(path.c_str());
  LoopbackAnswer a;
  // Only a failed exchange lands here; a 500 answer has ok set.
  if (!r) {
    a.error = httplib::to_string(r.error());
    return a;
  }
  a.ok = true;
  a.status = r->status;
  a.body = r->body;
  return a;
}

}  // namespace

LoopbackAnswer LoopbackPost(int port, const std::string& path, const std::string& body, double timeoutSeconds) {
  return Send(port, path, &body, timeoutSeconds);
}

LoopbackAnswer LoopbackGet(int port, const std::string& path, double timeoutSeconds) {
  return Send(port, path, nullptr, timeoutSeconds);
}

}  // namespace tools
