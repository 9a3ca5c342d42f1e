#include "app/lib/Game.h"

#include "app/lib/AnalyticsSetup.h"
#include "app/lib/Autoplay.h"
#include "app/lib/DataDirLock.h"
#include "app/lib/InputScript.h"
#include "app/lib/Screen.h"
#include "app/lib/PrefArgs.h"
#include "app/lib/ReminderSetup.h"
#include "app/lib/RemoteStartupRun.h"
#include "app/lib/Summary.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/ScriptPlayer.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "engine/platform/OpenUrl.h"
#include "engine/prefs/PrefStore.h"
#include "app/lib/EngineSystems.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "game/state/KeyBounds.h"
#include "scenes/BootScenes.h"
#include "game/trade/AuctionClock.h"
#include "scenes/GameplayScene.h"
#include "scenes/RemoteConfig.h"
#include "services/AdView.h"
#include "services/config/InitRemoteBrinAds.h"
#include "services/config/RemoteConfigController.h"
#include "scenes/SceneList.h"

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <functional>
#include <iostream>

namespace app {
namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

constexpr double kFrame = 1.0 / 60.0;
constexpr double kAutoplayDay = 1440;  // one in-game day at one game minute per second
// A save point this often: what the game saves when it is paused (the spawned objects' record,
// the carved chunks, the energy, a growing flower) and every key changed since, committed as one
// checkpoint (one store transaction). The game's own flushes wait for it: a bag flushed alone would
// restore ores in the bag beside ground not yet dug. A kill loses at most these seconds of play,
// and a disk that fills up mid-play is noticed within them. Nothing changed, nothing written.
constexpr double kCheckpointEverySeconds = 5;

void PrintLine(const nlohmann::json& j) {
  std::cout << j.dump() << std::endl;
}

// The autoplay's report: one line whenever the clock enters a new hour.
class HourReporter {
 public:
  void Tick() {
    auto* f = game::FlowManager::instance;
    if (!f || !f->timeText) return;
    int hour = static_cast<int>(std::floor(f->uiElapsedTime / 60));
    if (hour == lastHour_) return;
    lastHour_ = hour;
    std::string event = f->isCountingEvent ? std::string(engine::NameOf(f->currentTimeEvent)) : "none";
    std::cout << f->timeText->text << "  DAY " << f->dayCount << "  event " << event;
    if (f->isCountingEvent && f->timeEventText) std::cout << " " << f->timeEventText->text;
    std::cout << std::endl;
  }

 private:
  int lastHour_ = -1;
};

// The scene --scene names (Options checked the name).
const char* FirstScene(const std::string& name) {
  if (name == "gameplay") return scenes::kGameplayScene;
  if (name == "loading") return scenes::kLoadingScene;
  if (name == "menu") return game::kMainMenuSceneName;
  return game::kSplashSceneName;
}

// The chain has come to `lesson` (completing the one before it is enough: a lesson's delay
// before the next one starts is a moment a player may quit in too).
bool LessonReached(int lesson) {
  auto* m = game::MissionManager::instance;
  return m && (m->indexMission >= lesson || m->chainFinished());
}

}  // namespace

int Run(const Options& o) {
  std::vector<ScriptAction> script;
  if (!o.inputFile.empty()) {
    std::string err;
    auto parsed = LoadInputScript(o.inputFile, &err);
    if (!parsed) {
      std::fprintf(stderr, "undercell: %s\n", err.c_str());
      return 2;
    }
    script = std::move(*parsed);
  }

  std::filesystem::path dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "undercell: cannot use data directory %s: %s\n", dataDir.c_str(), ec.message().c_str());
    return 2;
  }
  std::string err;
  // Before anything in the folder is read or written: a second program must not touch it.
  auto lock = DataDirLock::Acquire(dataDir, &err);
  if (!lock) {
    std::fprintf(stderr, "undercell: %s\n", err.c_str());
    return 2;
  }
  engine::log::Init(dataDir / "undercell.log");
  auto store = engine::PrefStore::Open(dataDir, &err);
  if (!store) {
    std::fprintf(stderr, "undercell: %s\n", err.c_str());
    return 2;
  }
  engine::SetPrefs(store.get());
  struct Unset {
    ~Unset() { engine::SetPrefs(nullptr); }
  } unset;

  for (auto& [key, value] : o.prefs) {
    if (!ApplyPref(*store, key, value, &err)) {
      std::fprintf(stderr, "undercell: %s\n", err.c_str());
      return 2;
    }
  }
  if (game::CorrectStoredValues(*store) > 0 || !o.prefs.empty()) store->Flush();
  store->DeferFlushes(true);

  bool headless = o.headless || !engine::render::DisplayAvailable();

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // A reader that goes away (`| head`) must not kill the game before it has saved.
  std::signal(SIGPIPE, SIG_IGN);

  engine::Runtime rt(o.seed.value_or(1));
  EngineSystems systems(rt, headless);
  auto& analytics = AddAnalytics(rt, o, dataDir);
  // While a fetch runs some events are dropped; the revenue multipliers are the configuration's.
  using services::config::RemoteConfigController;
  analytics.SetFetching([] { return RemoteConfigController::instance && RemoteConfigController::instance->isFetching; });
  analytics.SetRevenueMultipliers([] {
    auto* c = RemoteConfigController::instance;
    return c ? std::pair{c->value_impress_ads, c->value_super_impression_ads} : std::pair{1, 1};
  });
  AddReminders(rt, !headless, o.seed.value_or(1));
  AddRateControl(rt);
  auto* startup = scenes::AddRemoteConfig(rt, o.configUrl);
  // With nobody at the screen (headless, the bot) an ad closes itself when its time has run.
  if (auto* adView = rt.persistentScene().FindObjectOfType<services::AdView>()) adView->autoClose = headless || o.autoplay;
  // The configuration and the ad layer live in the persistent scene. In a window the loading
  // scene runs their start-up behind its bar (the splash leads to it). A headless run steps
  // simulated time as fast as it can, so a fetch's real-time wait would eat its --seconds and
  // make the run depend on the server's speed: it runs the start-up here, before the first
  // scene, as does a run that starts where no loading scene comes (--scene gameplay, the menu).
  // The loading scene then finds it done.
  const std::string first = o.listControls ? scenes::kGameplayScene : FirstScene(o.scene);
  const bool loadingComes = first == scenes::kLoadingScene || first == game::kSplashSceneName;
  if (!o.listControls && (headless || !loadingComes)) RunRemoteStartup(rt, *startup);
  Screen screen(rt, systems.input);
  scenes::RegisterScenes(rt);
  // Addresses (the privacy policy) open in the desktop's browser only when a person is there.
  engine::platform::AllowOpeningAddresses(!headless);
  // The controls are the game's HUD: listing them needs the game, not the way to it.
  rt.LoadScene(first);

  std::optional<double> seconds = o.seconds;
  if (!seconds && o.autoplay) seconds = kAutoplayDay;
  // --seconds counts from where --skip leaves off: "--skip 790 --seconds 2" shows two seconds of night.
  if (seconds && !headless) *seconds += o.skip;
  // Headless time is whole frames of 1/60 s, so N seconds is an exact number of frames.
  const long long frameLimit = seconds ? std::llround(*seconds / kFrame) : -1;

  // The on-screen stick is for touch screens; on the desktop the keys feed the same axes.
  // It stays in the UI tree unseen (the keys still feed its axes) and takes no touches.
  // The stick belongs to the gameplay scene, which may come some scenes after the first.
  uint64_t sceneSeen = 0;
  auto onSceneChange = [&] {
    if (rt.sceneLoads() == sceneSeen) return;
    sceneSeen = rt.sceneLoads();
    if (headless || o.touchUi) return;
    if (auto* stick = rt.activeScene()->Find("JoystickBase")) {
      std::function<void(engine::GameObject&)> hide = [&](engine::GameObject& g) {
        if (auto* img = g.GetComponent<engine::ui::Image>()) {
          img->color.a = 0;
          img->raycastTarget = false;
        }
        for (auto* t : g.transform().children()) hide(*t->gameObject());
      };
      hide(*stick);
    }
  };
  onSceneChange();

  if (o.listControls) {
    for (auto& name : engine::ui::ListControls(*rt.activeScene())) std::cout << name << "\n";
    return 0;
  }

  HourReporter hours;
  Autoplay bot([](const std::string& line) { std::cout << line << std::endl; });
  engine::input::ScriptPlayer player(std::move(script));
  long long frames = 0;
  double simulated = 0;
  // The auction's lots age by the wall clock at the start plus the seconds played, so a headless
  // run ages them by the time it simulates; put back to the system clock when the run ends.
  game::SetAuctionNow([start = std::chrono::system_clock::now(), &simulated] {
    return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(simulated));
  });
  struct ClockBack {
    ~ClockBack() { game::SetAuctionNow({}); }
  } clockBack;
  double lastCheckpoint = 0;
  bool quit = false;
  auto now = [&] { return simulated; };
  // Carries out what the script asks of the program itself; true when it asks to stop.
  auto runScript = [&] {
    bool stop = false;
    for (const ScriptAction& a : player.Apply(now(), systems.input, *rt.activeScene())) {
      if (a.kind == ScriptAction::Kind::Summary) PrintLine(BuildSummary(rt, now()));
      if (a.kind == ScriptAction::Kind::Quit) stop = true;
      if (a.kind == ScriptAction::Kind::Screenshot) screen.SaveScreenshot(a.name);
    }
    return stop;
  };
  auto timeLeft = [&] {
    if (!seconds) return true;
    return screen.isOpen() ? simulated < *seconds - 1e-6 : frames < frameLimit;
  };
  while (!quit && !gStop && !rt.quitRequested() && timeLeft()) {
    if (!headless && !screen.isOpen() && simulated >= o.skip - 1e-9) {
      std::string why;
      if (!screen.Open({o.width, o.height, o.fullscreen}, &why)) {
        engine::log::Error("no window ({}); running headless", why);
        headless = true;
        engine::platform::AllowOpeningAddresses(false);
      }
    }
    if ((quit = runScript())) break;
    if (o.autoplay) bot.Tick(now(), rt, systems.input);
    if (o.autoplay && bot.failed()) break;  // the line saying why is out; nothing more to watch
    float dt = screen.isOpen() ? screen.PaceFrame() : static_cast<float>(kFrame);
    rt.Frame(dt);
    onSceneChange();
    ++frames;
    simulated = screen.isOpen() ? simulated + dt : frames * kFrame;
    screen.AfterFrame();
    store->Poll();
    if (o.autoplay) hours.Tick();
    if (o.untilLesson && LessonReached(*o.untilLesson)) break;
    if (simulated - lastCheckpoint >= kCheckpointEverySeconds) {
      lastCheckpoint = simulated;
      rt.SendPause(true);
      rt.SendPause(false);
      // The frame copies what changed; the writer thread compresses and commits it.
      store->CheckpointInBackground();
    }
  }
  // A script may ask for a summary exactly at the end.
  if (!quit) runScript();

  if (!o.screenshot.empty()) screen.SaveScreenshot(o.screenshot);
  rt.SendQuit();
  store->Checkpoint();
  auto summary = BuildSummary(rt, now());
  if (auto* st = screen.stats()) {
    summary["drawCalls"] = st->drawCalls;
    summary["triangles"] = st->triangles;
  }
  rt.Shutdown();
  store->Checkpoint();
  if (o.summary) PrintLine(summary);
  return 0;
}

int Main(int argc, const char* const* argv) {
  engine::log::Init();
  std::string err;
  auto o = ParseArgs(argc, argv, &err);
  if (!o) {
    std::fprintf(stderr, "undercell: %s\n", err.c_str());
    return 2;
  }
  if (o->help) {
    std::cout << UsageText();
    return 0;
  }
  if (o->listNotifications) {
    PrintReminderPlan(std::cout, o->seed.value_or(1));
    return 0;
  }
  return Run(*o);
}

}  // namespace app
