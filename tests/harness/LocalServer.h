#pragma once
// An HTTP server inside the test process, on 127.0.0.1 and a port the system picks, answering
// from its own thread until the object goes. `routes` adds the handlers before it listens.
// A handler that must hold its answer back waits on Hold(), which the destructor releases so
// teardown never waits out a slow handler. Up to `threads` requests are answered at once, and
// the listen queue is deep enough that many connections opened together are all taken (the
// library's queue of five drops the rest, whose clients then wait a second to try again).
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace testing_support {

class LocalServer {
 public:
  // `tls`, when given, is the server to run (an httplib::SSLServer): the URLs are then https.
  // `port`: 0 lets the system pick; another takes that one (a server that comes back where a
  // client already knows it), and port() is -1 when it is taken.
  explicit LocalServer(const std::function<void(httplib::Server&, LocalServer&)>& routes,
                       std::unique_ptr<httplib::Server> tls = nullptr, int threads = 32, int port = 0)
      : scheme_(tls ? "https" : "http"),
        server_(tls ? std::move(tls) : std::make_unique<httplib::Server>()) {
    httplib::Server& server = *server_;
    routes(server, *this);
    server.set_tcp_nodelay(true);  // else a reused connection waits out a delayed ACK (40 ms)
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_socket_options([this](socket_t sock) {
      httplib::default_socket_options(sock);
      listenFd_ = sock;
    });
    port_ = port == 0 ? server.bind_to_any_port("127.0.0.1") : server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (listenFd_ >= 0) ::listen(listenFd_, 128);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 2000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    released_ = true;
    server_->stop();
    thread_.join();
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Waits until teardown or `limit`, whichever comes first.
  void Hold(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!released_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

 private:
  std::string scheme_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = -1;
  int listenFd_ = -1;
  std::atomic<bool> released_{false};
  std::thread thread_;
};

// A port on 127.0.0.1 that is bound but never listens: connecting to it is refused, and no
// other program can take it while this object lives.
class ClosedPort {
 public:
  ClosedPort() {
    // Close-on-exec: a program the test starts must not hold the port after the test lets it go.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~ClosedPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = -1;
};

}  // namespace testing_support
