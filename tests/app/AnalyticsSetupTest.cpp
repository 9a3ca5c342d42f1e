#include "app/lib/AnalyticsSetup.h"

#include "services/config/RemoteConfigController.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using services::config::RemoteConfigController;

// Who wins for the collector's address and for the project key: the command line, then the
// remote configuration, then the saved address and the data file's key; and nothing is chosen
// while the choice waits on a fetch still under way.
TEST(AnalyticsSetup, TheCommandLineThenTheConfigurationThenTheSavedAddressChooseTheCollector) {
  struct Config {
    bool fetching;
    const char* url;
    const char* key;
  };
  struct Case {
    const char* what;
    const char* cliUrl;
    const char* cliKey;
    std::optional<Config> config;
    bool ready;
    const char* url;
    const char* key;
  };
  const Case cases[] = {
      {"the command line wins", "http://cli", "cli-key", Config{false, "http://cfg", "cfg-key"}, true, "http://cli",
       "cli-key"},
      {"the configuration's", "", "", Config{false, "http://cfg", "cfg-key"}, true, "http://cfg", "cfg-key"},
      {"each on its own", "http://cli", "", Config{false, "http://cfg", "cfg-key"}, true, "http://cli", "cfg-key"},
      {"the configuration names none", "", "", Config{false, "", ""}, true, "http://saved", "file-key"},
      {"no configuration at all", "", "", std::nullopt, true, "http://saved", "file-key"},
      {"a fetch under way: wait", "", "", Config{true, "", ""}, false, "", ""},
      {"the key waits on the fetch", "http://cli", "", Config{true, "", ""}, false, "", ""},
      {"nothing waits on a fetch", "http://cli", "cli-key", Config{true, "", ""}, true, "http://cli", "cli-key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::Options o;
    o.analyticsUrl = c.cliUrl;
    o.analyticsKey = c.cliKey;
    std::optional<RemoteConfigController> config;
    if (c.config) {
      config.emplace();
      config->isFetching = c.config->fetching;
      config->analytics_url = c.config->url;
      config->analytics_key = c.config->key;
    }
    const auto a = app::ChooseCollector(o, config ? &*config : nullptr, "http://saved", "file-key");
    EXPECT_EQ(a.ready, c.ready);
    if (!a.ready) continue;
    EXPECT_EQ(a.url, c.url);
    EXPECT_EQ(a.apiKey, c.key);
    EXPECT_FALSE(a.from.empty());
  }
}

}  // namespace
