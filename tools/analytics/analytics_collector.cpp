// analytics_collector PORT [OUT.jsonl] [--mode ok|fail|stall|garbage|refuse]
// Serves the analytics collector on 127.0.0.1:PORT (0: any free port, printed) until killed:
// every event it keeps goes to OUT.jsonl (default analytics_events.jsonl), one JSON line each.
// Switch the mode while it runs with `curl -d fail 127.0.0.1:PORT/mode`; read the counts with
// `curl 127.0.0.1:PORT/report`.
#include "tools/analytics/Collector.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: analytics_collector PORT [OUT.jsonl] [--mode ok|fail|stall|garbage|refuse]\n");
    return 2;
  }
  int port = std::atoi(argv[1]);
  std::string out = "analytics_events.jsonl";
  collector::Mode mode = collector::Mode::ok;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--mode" && i + 1 < argc) {
      if (!collector::ParseMode(argv[++i], &mode)) {
        std::fprintf(stderr, "analytics_collector: modes are ok, fail, stall, garbage, refuse\n");
        return 2;
      }
    } else {
      out = a;
    }
  }
  collector::Collector c(out);
  c.mode = mode;
  httplib::Server server;
  c.Install(server);
  if (port == 0) port = server.bind_to_any_port("127.0.0.1");
  else if (!server.bind_to_port("127.0.0.1", port)) port = -1;
  if (port < 0) {
    std::fprintf(stderr, "analytics_collector: cannot listen on 127.0.0.1:%s\n", argv[1]);
    return 1;
  }
  std::cout << "analytics collector on http://127.0.0.1:" << port << " writing " << out << std::endl;
  server.listen_after_bind();
  return 0;
}
