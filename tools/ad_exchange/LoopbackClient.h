#pragma once
// A blocking HTTP client for 127.0.0.1 only, for tests that talk to a loopback server. The game
// never uses it (it has engine::net); it refuses any other host.
#include <string>

namespace tools {

struct LoopbackAnswer {
  bool ok = false;     // an answer came (any status)
  int status = 0;
  std::string body;
  std::string error;   // when !ok
};

LoopbackAnswer LoopbackPost(int port, const std::string& path, const std::string& body, double timeoutSeconds);
LoopbackAnswer LoopbackGet(int port, const std::string& path, double timeoutSeconds);

}  // namespace tools
