// The game program pointed at a configuration server on 127.0.0.1: the summary says where the
// values came from, and no server, good or bad, keeps the start waiting.
#include "harness/LocalServer.h"
#include "harness/TempDir.h"
#include "tools/config_server/ConfigRoutes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;
namespace server = tools::config_server;

struct GameRun {
  int code = -1;
  nlohmann::json summary;
  std::string err;
};

GameRun Game(const std::string& args, const testing_support::TempDir& dir) {
  const char* bin = std::getenv("UNDERCELL_BIN");
  auto errFile = dir.path() / "stderr.txt";
  std::string cmd = std::string(bin ? bin : "undercell") + " --headless --seconds 0.1 --summary --data-dir " +
                    (dir.path() / "data").string() + " " + args + " 2>" + errFile.string();
  GameRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::string out;
  std::array<char, 4096> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto last = out.find_last_not_of('\n');
  auto start = last == std::string::npos ? std::string::npos : out.rfind('\n', last);
  r.summary = nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
  std::ifstream e(errFile);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  return r;
}

TEST(ConfigProgram, TheSummaryNamesTheSourceAndTheStartNeverWaitsLong) {
  server::Document doc;
  testing_support::LocalServer local{[&doc](httplib::Server& s, testing_support::LocalServer& self) {
    server::AddRoutes(s, doc, [&self](std::chrono::milliseconds ms) { self.Hold(ms); });
  }};
  testing_support::TempDir dir;
  const std::string url = "--config-url " + local.Url("/config.json");
  struct {
    const char* name;
    std::string args;
    server::Mode mode;
    const char* source;
  } cases[] = {
      {"no server", "", {}, "defaults"},
      {"good", url, {}, "remote"},
      {"slow, after a good one", url, {.slowMs = 5000}, "cache"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc.Set(R"({"isShowChooseMode": 0})", c.mode);
    GameRun r = Game(c.args, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(r.summary.contains("config")) << r.summary.dump();
    EXPECT_EQ(r.summary["config"]["source"], c.source);
    // The wait the start-up made for the configuration, whatever the server does (the whole
    // process also builds the scene, which a loaded machine may slow down).
    EXPECT_GE(r.summary["config"]["fetchMs"].get<int>(), 0);
    EXPECT_LT(r.summary["config"]["fetchMs"].get<int>(), 2000);
  }
  EXPECT_EQ(Game("--config-url ftp://127.0.0.1/x", dir).code, 2);
}

}  // namespace
