#pragma once
// Command-line options of the game program.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool autoplay = false;
  bool summary = false;
  std::optional<double> seconds;  // simulated seconds to run, then quit
  std::optional<int> untilLesson;  // quit once the mission chain's current lesson is this one
  std::string dataDir;            // empty: the user's data directory
  std::optional<unsigned long long> seed;
  std::vector<std::pair<std::string, std::string>> prefs;  // --pref KEY=VALUE, in order
  std::string inputFile;
  std::string configUrl;           // --config-url URL: the remote configuration's server
  bool help = false;
  bool listControls = false;
  bool listNotifications = false;  // --list-notifications: print the reminder plan and exit
  int width = 1280, height = 720;  // --window WxH
  bool fullscreen = false;
  bool touchUi = false;            // --touch-ui: show the touch controls on the desktop too
  double skip = 0;                 // --skip N: simulated seconds run headless before the window
  std::string screenshot;          // --screenshot FILE: the last frame, at exit
  std::string scene = "splash";    // --scene: splash, loading, menu or gameplay
  std::string analyticsUrl;        // --analytics-url URL: the collector the events go to
  std::string analyticsKey;        // --analytics-key KEY: the project key, instead of the data file's
  std::string analyticsLog;        // --analytics-log FILE: every event appended as a JSON line
};

// Parses argv; on a bad argument returns nullopt and sets *error to one line.
std::optional<Options> ParseArgs(int argc, const char* const* argv, std::string* error);
std::string UsageText();
// $XDG_DATA_HOME/undercell, else ~/.local/share/undercell.
std::string DefaultDataDir();

}  // namespace app
