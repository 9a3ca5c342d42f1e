// A configuration server for trying the game's remote configuration by hand, on 127.0.0.1 only:
//   config_server PORT FILE [--fail500] [--garbage] [--slow MS] [--huge MB] [--wrongtypes]
// then: ./run.sh --headless --config-url http://127.0.0.1:PORT/config.json --summary
// The file is read at every request, so it can be edited while the server runs.
#include "tools/config_server/ConfigRoutes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: config_server PORT FILE [--fail500] [--garbage] [--slow MS] [--huge MB] [--wrongtypes]\n");
  return 2;
}

bool ReadNumber(const char* s, int lo, int hi, int* out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (end == s || *end || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tools::config_server;
  if (argc < 3) return Usage();
  int port = 0;
  if (!ReadNumber(argv[1], 1, 65535, &port)) return Usage();
  const std::string file = argv[2];
  Mode mode;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--fail500") mode.fail500 = true;
    else if (a == "--garbage") mode.garbage = true;
    else if (a == "--wrongtypes") mode.wrongTypes = true;
    else if (a == "--slow" && i + 1 < argc && ReadNumber(argv[++i], 0, 600000, &mode.slowMs)) continue;
    else if (a == "--huge" && i + 1 < argc && ReadNumber(argv[++i], 1, 4096, &mode.hugeMb)) continue;
    else return Usage();
  }
  if (!std::ifstream(file)) {
    std::fprintf(stderr, "config_server: cannot read %s\n", file.c_str());
    return 2;
  }
  Document doc;
  doc.SetMode(mode);
  httplib::Server server;
  // The document is read afresh before each answer.
  server.set_pre_routing_handler([&](const httplib::Request&, httplib::Response&) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    doc.Set(ss.str(), mode);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  AddRoutes(server, doc);
  std::fprintf(stderr, "config_server: serving %s on http://127.0.0.1:%d/\n", file.c_str(), port);
  if (!server.listen("127.0.0.1", port)) {
    std::fprintf(stderr, "config_server: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  return 0;
}
