/*
 * Turns the command line into an Options value, or into a one-line reason for refusing it.
 * ParseArgs walks the arguments once from left to right; a flag with a value fetches it through
 * the need helper, checks it and stores it. Nothing is acted on here: even the help and listing
 * flags are just recorded for the caller. When a flag is repeated the last value wins, except for
 * --pref, which collects each pair.
 */
#include "app/lib/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {
// Eleven and a half days of simulated play; far more than any test or session, and small enough
// that the frame count of a run stays exact in a double and in a long long.
constexpr double kMaxRunSeconds = 1e6;
// Beyond any chain's length; a lesson number past the chain's last lesson is its end.
constexpr int kMaxLesson = 1000;
}  // namespace

// The limits, defaults and names in this text are typed by hand, so a change in ParseArgs or
// DefaultDataDir has to be repeated here.
std::string UsageText() {
  return R"(usage: undercell [options]
  --headless            no window, no audio; fixed 1/60 s frames as fast as possible
                        (also chosen when there is no display)
  --seconds N           run N simulated seconds, then quit cleanly
  --until-lesson N      quit cleanly once lesson N of the mission chain (0 is the first)
                        is reached; past the last lesson: once the chain is done
  --data-dir DIR        where the store and saved files live
                        (default $XDG_DATA_HOME/undercell or ~/.local/share/undercell)
  --seed N              seed of the random generator
  --pref KEY=VALUE      write a saved key before the scene loads (repeatable)
  --config-url URL      the remote configuration's server (http or https; saved
                        as "uc.config.url" otherwise; none: the built-in values)
  --input FILE          scripted input, one JSON object a line: {"at":S, <action>}
                        actions: "summary":true  "quit":true  "joystick":[X,Y],"for":D
                        "look":[DX,DY],"for":D  "touch":[X,Y],"for":D  "tap":"NAME"
                        "hold":"NAME","for":D  "key":"W","for":D  "screenshot":"FILE.png"
  --list-controls       print the names of the HUD controls and exit
  --list-notifications  print the reminders a start now would plan (local times) and exit
  --window WxH          window size (default 1280x720); --fullscreen for the whole screen
  --skip N              run N simulated seconds headless-fast first, then open the window
                        (--seconds then counts from there)
  --touch-ui            show the on-screen stick on the desktop too
  --scene NAME          the first scene: splash (default: splash, loading screen, then the
                        game or the mode screen), loading, menu, or gameplay (the game at once)
  --screenshot FILE     write the last frame as PNG at exit (with a window)
  --summary             print one JSON line with the game's state at exit
  --autoplay            a player bot: plays the mission chain through the player's own
                        controls, a line per lesson done (and per hour), then keeps the cell
                        tidy for the guard; without --seconds it runs one in-game day
  --analytics-url URL   upload the events to the collector at URL (POST URL/batch/)
                        (default: the remote configuration's "analytics_url")
  --analytics-key KEY   the project key sent with each batch (default: the remote
                        configuration's "analytics_key", else assets/data/analytics.json)
  --analytics-log FILE  append every event to FILE as one JSON line
  --help                this text
)";
}

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/d the result is
// /d/undercell; with neither variable it is a folder relative to the working directory. This only
// builds the path; Run creates the directory.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/undercell";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/undercell";
  return ".undercell";
}

// Stops at the first bad argument with *error filled in. Each flag is checked by itself;
// combinations, such as --window with --headless, are left to Run.
std::optional<Options> ParseArgs(int argc, const char* const* argv, std::string* error) {
  Options o;
  // Advances the loop's own index, so the value is not read again as an option. It takes whatever
  // comes next, even another flag: in "--seed --headless" the seed's value is "--headless", which
  // the number check then refuses.
  auto need = [&](int& i, const char* flag) -> const char* {
    if (i + 1 >= argc) {
      *error = std::string(flag) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--summary") {
      o.summary = true;
    } else if (a == "--touch-ui") {
      o.touchUi = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--window") {
      const char* v = need(i, "--window");
      if (!v) return std::nullopt;
      int w = 0, h = 0;
      char x = 0, extra = 0;
      // The fourth conversion is there to catch trailing text: "1280x720" converts 3 items,
      // "1280x720p" converts 4 and "1280" only 1, so exactly 3 is the good case.
      if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 160 || h < 120 ||
          w > 16384 || h > 16384) {
        *error = "--window takes WIDTHxHEIGHT (at least 160x120), not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--skip") {
      const char* v = need(i, "--skip");
      if (!v) return std::nullopt;
      char* end = nullptr;
      double s = std::strtod(v, &end);
      // end == v means no number was found, and a non-zero *end means text was left over, as in
      // "5s". strtod also accepts "inf" and "nan", hence the isfinite test.
      if (end == v || *end || !std::isfinite(s) || s < 0 || s > kMaxRunSeconds) {
        *error = "--skip takes a number of seconds from 0 to 1000000, not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.skip = s;
    } else if (a == "--screenshot") {
      const char* v = need(i, "--screenshot");
      if (!v) return std::nullopt;
      o.screenshot = v;
    } else if (a == "--scene") {
      const char* v = need(i, "--scene");
      if (!v) return std::nullopt;
      std::string name = v;
      // Keep these names in step with FirstScene in Game.cpp, which turns a name it does not know
      // into the splash scene.
      if (name != "splash" && name != "loading" && name != "menu" && name != "gameplay") {
        *error = "--scene takes splash, loading, menu or gameplay, not '" + name + "'";
        return std::nullopt;
      }
      o.scene = name;
    } else if (a == "--list-controls") {
      o.listControls = true;
    } else if (a == "--list-notifications") {
      o.listNotifications = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--seconds") {
      const char* v = need(i, "--seconds");
      if (!v) return std::nullopt;
      char* end = nullptr;
      double s = std::strtod(v, &end);
      // Zero is accepted: without --skip, Run then leaves its frame loop before the first frame.
      if (end == v || *end || !std::isfinite(s) || s < 0 || s > kMaxRunSeconds) {
        *error = "--seconds takes a number from 0 to 1000000, not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.seconds = s;
    } else if (a == "--until-lesson") {
      const char* v = need(i, "--until-lesson");
      if (!v) return std::nullopt;
      int n = -1;
      std::string_view sv(v);
      auto [p, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), n);
      // from_chars skips no leading spaces and may stop early, so p must reach the end: "12a"
      // stops at the "a". A number too large for an int is reported through ec.
      if (ec != std::errc{} || p != sv.data() + sv.size() || n < 0 || n > kMaxLesson) {
        *error = "--until-lesson takes a lesson number from 0 to " + std::to_string(kMaxLesson) + ", not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.untilLesson = n;
    } else if (a == "--config-url") {
      const char* v = need(i, "--config-url");
      if (!v) return std::nullopt;
      std::string_view u(v);
      if (!(u.starts_with("http://") || u.starts_with("https://")) || u.find_first_of(" \t\r\n") != u.npos) {
        *error = "--config-url takes an http:// or https:// address, not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.configUrl = v;
    } else if (a == "--data-dir") {
      const char* v = need(i, "--data-dir");
      if (!v) return std::nullopt;
      // Run reads an empty dataDir as "use the default", so an empty shell variable passed here
      // would otherwise quietly select the player's usual folder.
      if (!*v) {
        *error = "--data-dir takes a directory, not an empty string";
        return std::nullopt;
      }
      o.dataDir = v;
    } else if (a == "--seed") {
      const char* v = need(i, "--seed");
      if (!v) return std::nullopt;
      // For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of
      // wrapping to a huge seed.
      unsigned long long s = 0;
      std::string_view sv(v);
      auto [p, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), s);
      if (ec != std::errc{} || p != sv.data() + sv.size()) {
        *error = "--seed takes a whole number, not '" + std::string(v) + "'";
        return std::nullopt;
      }
      o.seed = s;
    } else if (a == "--pref") {
      const char* v = need(i, "--pref");
      if (!v) return std::nullopt;
      std::string kv = v;
      // Splits at the first "=", so the value may contain more of them: "a=b=c" gives key "a" and
      // value "b=c". "a=" is a valid empty value, while "=x" has no key and is refused.
      auto eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) {
        *error = "--pref takes KEY=VALUE, not '" + kv + "'";
        return std::nullopt;
      }
      // Kept in command-line order, the order in which Run applies them.
      o.prefs.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--analytics-url" || a == "--analytics-key" || a == "--analytics-log") {
      const char* v = need(i, a.c_str());
      if (!v) return std::nullopt;
      if (!*v) {
        *error = a + " takes a value, not an empty string";
        return std::nullopt;
      }
      std::string value = v;
      // rfind with position 0 can match only at the very start, which makes it a prefix test.
      if (a == "--analytics-url" && value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
        *error = "--analytics-url takes an http:// or https:// address, not '" + value + "'";
        return std::nullopt;
      }
      (a == "--analytics-url" ? o.analyticsUrl : a == "--analytics-key" ? o.analyticsKey : o.analyticsLog) = value;
    } else if (a == "--input") {
      const char* v = need(i, "--input");
      if (!v) return std::nullopt;
      // Only the path is stored. Run loads the script before it creates the data directory, so a
      // bad script ends the run with that folder untouched.
      o.inputFile = v;
    } else {
      *error = "unknown option '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  // Reached only when every argument was good, so "--help" followed by an unknown option reports
  // the error instead of the help.
  return o;
}

}  // namespace app
