// The HTTP client against a server in this process on 127.0.0.1: what each kind of answer and
// failure turns into, that callbacks run only inside Poll on the polling thread, and that a
// callback may send or cancel. Nothing here reaches any address but 127.0.0.1.
#include "engine/net/HttpClient.h"

#include "engine/core/Log.h"
#include "harness/HttpPolling.h"
#include "harness/LocalServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <stdlib.h>
#include <thread>

namespace engine::net {
namespace {

using namespace std::chrono_literals;
using testing_support::ClosedPort;
using testing_support::LocalServer;

// Holds what the /echo handler saw of the last POST. The handler writes it on a server thread and
// the test reads it on its own, so the strings are only touched with m held.
struct Received {
  std::mutex m;
  std::string method, token, contentType, body;
};

// Members are destroyed in reverse order, so received has to stay declared before local: the /echo
// handler writes into it for as long as the server can still run a handler.
class HttpClientTest : public ::testing::Test {
 protected:
  Received received;
  // This lambda may use received, which is already constructed here, but not http, which is
  // declared further down.
  LocalServer local{[this](httplib::Server& s, LocalServer& self) {
    s.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    s.Get("/err", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("boom", "text/plain");
    });
    // The 3 s hold is far longer than the 0.25 s limit of the timeout test, so there the client
    // has to give up before any answer exists.
    s.Get("/slow", [&self](const httplib::Request&, httplib::Response& res) {
      self.Hold(3s);
      res.set_content("late", "text/plain");
    });
    // set_content sends a Content-Length of 2000. A cap of 1000 must refuse that and a cap of 2000
    // must accept it, since the limit itself is still allowed.
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2000, 'x'), "text/plain");
    });
    // Announces its length at once and holds the body back: only the announcement can end it early.
    s.Get("/announced", [&self](const httplib::Request&, httplib::Response& res) {
      // The header announces 1048576 bytes before this provider supplies any. The test row allows
      // 1 s, less than the hold, so a client that waited for the body would report "timeout"
      // instead of "too large".
      res.set_content_provider(1 << 20, "text/plain", [&self](size_t, size_t length, httplib::DataSink& sink) {
        self.Hold(3s);
        std::string part(length, 'z');
        sink.write(part.data(), part.size());
        return true;
      });
    });
    // No Content-Length: only the bytes as they arrive can tell it is too large.
    s.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
      // Four parts of 500 bytes make 2000, so the 1000-byte cap is crossed partway through the
      // body.
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        std::string part(500, 'y');
        for (int i = 0; i < 4; ++i) sink.write(part.data(), part.size());
        sink.done();
        return true;
      });
    });
    // /hop/N takes N redirects to land: /hop/3 goes 3, 2, 1, 0 and just fits a limit of 3, while
    // /hop/4 needs one more. X-Hop is set on the redirects too, so a test can tell which answer a
    // header came from.
    s.Get(R"(/hop/(\d+))", [&self](const httplib::Request& req, httplib::Response& res) {
      int left = std::stoi(req.matches[1]);
      res.set_header("X-Hop", std::to_string(left));
      if (left == 0)
        res.set_content("landed", "text/plain");
      else
        res.set_redirect(self.Url("/hop/" + std::to_string(left - 1)));
    });
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(received.m);
      received.method = req.method;
      received.token = req.get_header_value("X-Token");
      received.contentType = req.get_header_value("Content-Type");
      received.body = req.body;
      res.status = 201;
      res.set_content("got " + std::to_string(req.body.size()), "text/plain");
    });
  }};
  HttpClient http;  // after the server: it goes first, closing its connections
};

TEST_F(HttpClientTest, EachAnswerAndFailureBecomesOneResponse) {
  ClosedPort closed;
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed.port()) + "/";
  // The rows below fill this by position, so a field inserted in the middle shifts the values
  // after it in each row.
  struct Case {
    const char* name;
    std::string url;
    double timeout = 5;
    std::size_t maxBytes = 1 << 20;
    int maxRedirects = 3;
    bool ok;
    int status;
    std::string bodyOrError;  // the body when ok, else the reason
  };
  // Here ok means that the transfer completed, not that the server was pleased: a 500 has ok true
  // and keeps its body. Rows that fail expect status 0, even where the server had begun to answer,
  // as with the oversized bodies.
  const std::vector<Case> cases = {
      {"200 delivers its body", local.Url("/ok"), 5, 1 << 20, 3, true, 200, "hello"},
      {"500 is a completed transfer", local.Url("/err"), 5, 1 << 20, 3, true, 500, "boom"},
      {"closed port", refused, 5, 1 << 20, 3, false, 0, "connection refused"},
      {"announced length over the cap", local.Url("/big"), 5, 1000, 3, false, 0, "too large"},
      {"announced length over the cap, body not yet sent", local.Url("/announced"), 1, 1000, 3, false, 0, "too large"},
      {"chunked body over the cap", local.Url("/bigchunked"), 5, 1000, 3, false, 0, "too large"},
      {"body exactly at the cap", local.Url("/big"), 5, 2000, 3, true, 200, std::string(2000, 'x')},
      {"no practical cap", local.Url("/big"), 5, SIZE_MAX, 3, true, 200, std::string(2000, 'x')},
      {"redirects up to the limit", local.Url("/hop/3"), 5, 1 << 20, 3, true, 200, "landed"},
      {"one redirect too many", local.Url("/hop/4"), 5, 1 << 20, 3, false, 0, "too many redirects"},
      {"no redirects allowed", local.Url("/hop/1"), 5, 1 << 20, 0, false, 0, "too many redirects"},
      {"not http", "ftp://127.0.0.1/x", 5, 1 << 20, 3, false, 0, "unsupported protocol"},
      {"not a url", "::nonsense", 5, 1 << 20, 3, false, 0, "bad url"},
      {"no timeout", local.Url("/ok"), 0, 1 << 20, 3, false, 0, "bad timeout"},
      {"negative redirect limit", local.Url("/ok"), 5, 1 << 20, -1, false, 0, "bad redirect limit"},
  };
  // One client serves all the rows in turn, so anything a failed request leaves behind can show up
  // in the rows after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Request r;
    r.url = c.url;
    r.timeoutSeconds = c.timeout;
    r.maxBytes = c.maxBytes;
    r.maxRedirects = c.maxRedirects;
    std::optional<Response> res = Fetch(http, r);
    ASSERT_TRUE(res.has_value()) << "no callback within 5 s";
    EXPECT_EQ(res->ok, c.ok);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(c.ok ? res->body : res->error, c.bodyOrError);
    // A failure must not hand over a partial body, such as the chunks that arrived before the cap
    // was crossed.
    if (!c.ok) {
      EXPECT_EQ(res->body, "");
    }
    // An answered request no longer counts as in flight, whether it succeeded or was refused
    // before it started.
    EXPECT_EQ(http.inFlight(), 0u);
  }
}

TEST_F(HttpClientTest, TimeoutEndsTheRequestNearItsLimit) {
  Request r;
  r.url = local.Url("/slow");
  r.timeoutSeconds = 0.25;
  std::optional<Response> res = Fetch(http, r);
  ASSERT_TRUE(res.has_value());
  EXPECT_EQ(res->error, "timeout");
  // The lower bound leaves a little slack under 0.25 s. The upper one stays well below the
  // server's 3 s hold, so passing shows that the limit ended the request and not the late answer.
  EXPECT_GE(res->seconds, 0.2);
  EXPECT_LT(res->seconds, 1.5);
}

TEST_F(HttpClientTest, PostCarriesItsBodyAndHeaders) {
  Request r;
  r.method = "POST";
  r.url = local.Url("/echo");
  r.headers = {{"X-Token", "abc123"}, {"Content-Type", "application/json"}};
  // The JSON is 17 characters and the padding 3000, so the server should count 3017 bytes and
  // answer "got 3017".
  r.body = R"({"event":"start"})" + std::string(3000, ' ');
  std::optional<Response> res = Fetch(http, r);
  ASSERT_TRUE(res.has_value());
  EXPECT_TRUE(res->ok);
  EXPECT_EQ(res->status, 201);
  EXPECT_EQ(res->body, "got " + std::to_string(r.body.size()));
  // The handler filled these strings under the same mutex on another thread; taking it here orders
  // the reads after those writes.
  std::lock_guard lock(received.m);
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.token, "abc123");
  EXPECT_EQ(received.contentType, "application/json");
  EXPECT_EQ(received.body, r.body);
}

TEST_F(HttpClientTest, BadRequestsFailWithoutSendingAnything) {
  struct Case {
    const char* name;
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;
  };
  // The line break matters because, sent as it stands, it would end X-A and start a second header,
  // X-B, that the caller never listed.
  const std::vector<Case> cases = {
      {"unknown method", "PUT", {}, "bad method 'PUT'"},
      {"header value with a line break", "GET", {{"X-A", "1\r\nX-B: 2"}}, "bad header"},
      {"header name with a colon", "GET", {{"X:A", "1"}}, "bad header"},
      {"empty header name", "GET", {{"", "1"}}, "bad header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Request r;
    r.method = c.method;
    // The address is a working one, so the errors can only come from the client's own check of the
    // method and headers.
    r.url = local.Url("/ok");
    r.headers = c.headers;
    std::optional<Response> res = Fetch(http, r);
    ASSERT_TRUE(res.has_value());
    EXPECT_FALSE(res->ok);
    EXPECT_EQ(res->error, c.error);
  }
}

TEST_F(HttpClientTest, AFailureIsLoggedOnceWithTheHostButNeverTheQuery) {
  ClosedPort closed;
  const std::string host = "127.0.0.1:" + std::to_string(closed.port());
  log::EnableCapture(true);
  // Throws away lines captured earlier, so that the count below covers just the two requests that
  // follow.
  log::TakeCaptured();
  Request r;
  r.url = "http://" + host + "/config?key=SECRET42";
  ASSERT_TRUE(Fetch(http, r).has_value());
  ASSERT_TRUE(Fetch(http, Request{.url = local.Url("/err?key=SECRET42")}).has_value());  // not a failure
  std::vector<std::string> lines = log::TakeCaptured();
  log::EnableCapture(false);
  // The refused connection accounts for the single line; the 500 adds none because its transfer
  // completed.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(host), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("connection refused"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("SECRET42"), std::string::npos) << lines[0];
  // The path stays out of the log as well, not just the query.
  EXPECT_EQ(lines[0].find("/config"), std::string::npos) << lines[0];
}

TEST_F(HttpClientTest, OnlyTheFinalAnswersHeadersAreKept) {
  // Three answers arrive, with X-Hop 2, 1 and 0, and the first two carry a Location. Only the last
  // one's headers may remain.
  std::optional<Response> res = Fetch(http, Request{.url = local.Url("/hop/2")});
  ASSERT_TRUE(res.has_value());
  // Gathers each value under exactly this name, so a header left over from an earlier hop would
  // show as an extra element.
  auto values = [&](const std::string& name) {
    std::vector<std::string> out;
    for (auto& [n, v] : res->headers)
      if (n == name) out.push_back(v);
    return out;
  };
  EXPECT_EQ(values("X-Hop"), std::vector<std::string>{"0"});
  EXPECT_EQ(values("Content-Type"), std::vector<std::string>{"text/plain"});
  EXPECT_EQ(values("Location"), std::vector<std::string>{});
}

TEST_F(HttpClientTest, ProxySettingsInTheEnvironmentAreIgnored) {
  // Nothing listens on this port, so a client that obeyed the variables would be refused instead
  // of getting "hello".
  ClosedPort proxy;
  const std::string at = "http://127.0.0.1:" + std::to_string(proxy.port());
  ::setenv("http_proxy", at.c_str(), 1);
  ::setenv("ALL_PROXY", at.c_str(), 1);
  std::optional<Response> res = Fetch(http, Request{.url = local.Url("/ok")});
  ::unsetenv("http_proxy");
  ::unsetenv("ALL_PROXY");
  // The variables are cleared before this check because a failing ASSERT leaves the test at once,
  // and the environment is shared by the whole process.
  ASSERT_TRUE(res.has_value());
  EXPECT_EQ(res->body, "hello") << res->error;
}

TEST_F(HttpClientTest, CallbacksRunOnlyInsidePollOnThePollingThread) {
  bool called = false;
  std::thread::id where;
  http.Send(Request{.url = local.Url("/ok")}, [&](const Response&) {
    called = true;
    where = std::this_thread::get_id();
  });
  http.Send(Request{.method = "PUT", .url = local.Url("/ok")}, [&](const Response&) { called = true; });
  EXPECT_FALSE(called) << "a request that cannot start still answers only from Poll";
  http.Poll();
  called = false;  // the bad one may answer now; the good one cannot have been answered yet...
  std::this_thread::sleep_for(200ms);  // ...nor while nobody polls, however long the server took
  EXPECT_FALSE(called);
  // The bad request has been answered and is gone, while the good one counts as in flight until a
  // Poll delivers it.
  EXPECT_EQ(http.inFlight(), 1u);
  ASSERT_TRUE(PollUntil(http, [&] { return called; }));
  // Only the first callback records its thread. Had it not run, where would still be the default
  // id, which matches no running thread.
  EXPECT_EQ(where, std::this_thread::get_id());
}

TEST_F(HttpClientTest, CancelledRequestsNeverAnswer) {
  int calls = 0;
  auto count = [&](const Response&) { ++calls; };
  // In flight on the wire.
  RequestId slow = http.Send(Request{.url = local.Url("/slow")}, count);
  // Gives the slow request a chance to get under way before it is cancelled.
  http.Poll();
  http.Cancel(slow);
  // Finished but not yet delivered: a failure waits for the next Poll, and the callback before
  // it cancels it.
  RequestId second = 0;
  // The callback reads second by reference when Poll runs it, by which time the next line has
  // stored the real id.
  http.Send(Request{.method = "PUT", .url = local.Url("/ok")}, [&](const Response&) { http.Cancel(second); });
  second = http.Send(Request{.method = "PUT", .url = local.Url("/ok")}, count);
  // Zero is the variable's starting value, so a zero id would make the cancel above prove nothing.
  EXPECT_NE(second, 0u);
  http.Poll();
  EXPECT_EQ(http.inFlight(), 0u);
  // A later request completes; neither cancelled one has answered meanwhile.
  ASSERT_TRUE(Fetch(http, Request{.url = local.Url("/ok")}).has_value());
  EXPECT_EQ(calls, 0);
  http.Cancel(slow);  // twice, and an id never issued: nothing happens
  http.Cancel(987654);
}

TEST_F(HttpClientTest, ACallbackMaySendTheNextRequest) {
  std::vector<std::string> bodies;
  http.Send(Request{.url = local.Url("/ok")}, [&](const Response& first) {
    bodies.push_back(first.body);
    // Sent from inside Poll, while the first answer is still being delivered. Its callback refers
    // to the test's own bodies, which outlives both requests.
    http.Send(Request{.url = local.Url("/err")}, [&](const Response& second) { bodies.push_back(second.body); });
  });
  ASSERT_TRUE(PollUntil(http, [&] { return bodies.size() == 2; }));
  EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "boom"}));
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpClientTest, ManyRequestsInFlightEachAnswerOnce) {
  std::vector<int> calls(12, 0);
  std::vector<RequestId> ids;
  // Odd numbers ask for /ok and expect 200, even ones ask for /err and expect 500, so an answer
  // delivered to the wrong callback is noticed. Each callback keeps its own copy of i, as the loop
  // is over before they run.
  for (int i = 0; i < 12; ++i)
    ids.push_back(http.Send(Request{.url = local.Url(i % 2 ? "/ok" : "/err")}, [&calls, i](const Response& r) {
      EXPECT_EQ(r.status, i % 2 ? 200 : 500);
      ++calls[i];
    }));
  EXPECT_EQ(http.inFlight(), 12u);
  EXPECT_EQ(std::set<RequestId>(ids.begin(), ids.end()).size(), 12u);
  // Zero is never handed out as an id, which lets callers use it for "no request".
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
  ASSERT_TRUE(PollUntil(http, [&] { return http.inFlight() == 0; }));
  // Waiting for an empty client and then comparing with all ones catches both a missing answer and
  // a repeated one.
  EXPECT_EQ(calls, std::vector<int>(12, 1));
}

TEST_F(HttpClientTest, GoingAwayWithRequestsInFlightCallsNothing) {
  // Declared outside the block so that a callback run by the client's destructor would still have
  // a live flag to set.
  bool called = false;
  {
    HttpClient shortLived;
    shortLived.Send(Request{.url = local.Url("/slow")}, [&](const Response&) { called = true; });
    shortLived.Send(Request{.method = "PUT", .url = local.Url("/ok")}, [&](const Response&) { called = true; });
    shortLived.Poll();
    called = false;  // the bad request answered; the slow one is on the wire as the client goes
  }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace engine::net
