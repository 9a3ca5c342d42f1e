// serve_dir DIR [PORT]: serves the files under DIR over HTTP on 127.0.0.1 (never any other
// address), for trying the game's network code by hand. PORT 0 or none: the system picks one.
// Prints the address it listens on, one line per request, and runs until killed.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: serve_dir DIR [PORT]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  if (!std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "serve_dir: '%s' is not a directory\n", argv[1]);
    return 2;
  }
  char* end = nullptr;
  const long port = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc == 3 && (*end != '\0' || port < 0 || port > 65535)) {
    std::fprintf(stderr, "serve_dir: '%s' is not a port\n", argv[2]);
    return 2;
  }
  httplib::Server server;
  if (!server.set_mount_point("/", dir.string())) {
    std::fprintf(stderr, "serve_dir: cannot serve '%s'\n", argv[1]);
    return 2;
  }
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::printf("%s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
    std::fflush(stdout);
  });
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                              : (server.bind_to_port("127.0.0.1", static_cast<int>(port)) ? static_cast<int>(port) : -1);
  if (bound < 0) {
    std::fprintf(stderr, "serve_dir: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  std::printf("serving %s at http://127.0.0.1:%d/\n", dir.string().c_str(), bound);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
