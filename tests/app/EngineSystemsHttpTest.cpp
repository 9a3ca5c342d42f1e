// The game's one HTTP client lives in the persistent scene: a service in any loaded scene finds
// it through its "http" link, keeps it across scene loads, and its answers arrive as frames run.
#include "app/lib/EngineSystems.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"
#include "harness/LocalServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Service : engine::Component {
  engine::Link<engine::net::HttpClient> http{this, "http"};
};

TEST(EngineSystemsHttp, ServicesInEachSceneLinkToTheOneClientAndFramesDeliverAnswers) {
  testing_support::LocalServer local{[](httplib::Server& s, testing_support::LocalServer&) {
    s.Get("/cfg", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  }};
  engine::Runtime rt(1);
  app::EngineSystems systems(rt);
  for (const char* name : {"first", "second"})
    rt.RegisterScene(name, [](engine::Scene& s) { s.CreateObject("Service")->AddComponent<Service>(); });

  ASSERT_TRUE(rt.LoadScene("first"));
  auto* service = rt.activeScene()->FindObjectOfType<Service>();
  ASSERT_TRUE(service && service->http);
  engine::net::HttpClient* client = service->http.get();
  EXPECT_EQ(client->gameObject()->scene(), &rt.persistentScene());

  std::string body;
  client->Send({.url = local.Url("/cfg")}, [&](const engine::net::Response& r) { body = r.body; });
  ASSERT_TRUE(rt.LoadScene("second"));
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (body.empty() && std::chrono::steady_clock::now() < end) {
    rt.Frame(1.0f / 60);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(body, "{}") << "the client's Update polls, and a scene load does not drop what is in flight";
  auto* next = rt.activeScene()->FindObjectOfType<Service>();
  ASSERT_TRUE(next && next->http);
  EXPECT_EQ(next->http.get(), client);
}

}  // namespace
