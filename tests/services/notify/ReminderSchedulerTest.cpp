/*
 * Checks the way from a plan to systemd commands without starting a process. Plain functions build
 * the argument vectors, look for a user session and load the settings. The component is run frame
 * by frame with a fixed clock and a spawner that only records: first it cancels, later it
 * schedules, and without a spawner it keeps the plan and logs why.
 */
#include "services/notify/NotificationControl.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace services::notify {
namespace {

using namespace std::chrono;

// Keeps each call to Run as one entry, so the tests can tell the cancel batch from the schedule
// batch. The component owns the spawner, so the record lives outside, in the fixture.
struct RecordingSpawner : Spawner {
  std::vector<std::vector<Argv>>* calls;
  explicit RecordingSpawner(std::vector<std::vector<Argv>>* c) : calls(c) {}
  void Run(std::vector<Argv> commands) override { calls->push_back(std::move(commands)); }
};

TEST(ReminderScheduler, CommandsAreArgumentVectorsNamingOnlyOurUnits) {
  EXPECT_EQ(CancelAllArgv(), (Argv{"systemctl", "--user", "stop", "undercell-reminder-*.timer"}));
  ReminderSettings s;
  s.appName = "Undercell";
  s.icon = "dialog-information";
  // A title that looks like an option and a text with quotes and a semicolon pass as plain words.
  Reminder r{"d7-1", local_days{2027y / January / 6} + hours(12) + seconds(28) + milliseconds(800),
             {"--help", "it's \"late\"; rm -rf ~"}};
  // The "--" ends the options of notify-send, so a title of "--help" stays a title. Each text is
  // one argument and no shell reads it, so quotes and semicolons need no escaping. The 800 ms are
  // dropped: the calendar time ends at 12:00:28.
  EXPECT_EQ(ScheduleArgv(r, s),
            (Argv{"systemd-run", "--user", "--quiet", "--collect", "--unit=undercell-reminder-d7-1",
                  "--on-calendar=2027-01-06 12:00:28", "--timer-property=AccuracySec=1s", "notify-send",
                  "--app-name=Undercell", "--icon=dialog-information", "--hint=string:x-undercell-reminder:d7-1", "--",
                  "--help", "it's \"late\"; rm -rf ~"}));
}

TEST(ReminderScheduler, AUserSessionIsOneWhoseManagerSocketExists) {
  testing_support::TempDir dir;
  EXPECT_FALSE(UserSessionAt(nullptr));
  EXPECT_FALSE(UserSessionAt(""));
  EXPECT_FALSE(UserSessionAt(dir.path().c_str()));
  std::filesystem::create_directories(dir.path() / "systemd");
  // An ordinary empty file is enough, because the check asks whether the path exists and not
  // whether it is a socket.
  std::ofstream(dir.path() / "systemd" / "private") << "";
  EXPECT_TRUE(UserSessionAt(dir.path().c_str()));
}

class Reminders : public ::testing::Test {
 protected:
  std::unique_ptr<engine::PrefStore> store = engine::PrefStore::InMemory();
  std::vector<std::vector<Argv>> calls;
  void SetUp() override {
    engine::SetPrefs(store.get());
    engine::log::EnableCapture(true);
  }
  void TearDown() override {
    engine::log::EnableCapture(false);
    engine::SetPrefs(nullptr);
  }
  // Texts, clock and spawner are set before the first frame runs. 07:30 is before nine, so two
  // reminders fall on the same day and the plan has 27 + 2 = 29.
  NotificationControl* Add(engine::Runtime& rt, bool withSpawner) {
    auto* c = rt.persistentScene().CreateObject("NotificationControl")->AddComponent<NotificationControl>();
    c->settings.texts = {{"title", "text"}};
    c->now = [] { return local_days{2026y / December / 30} + hours(7) + minutes(30); };
    if (withSpawner) c->spawner = std::make_unique<RecordingSpawner>(&calls);
    return c;
  }
  static void Run(engine::Runtime& rt, double s) {
    // Game time only, with no sleeping: 1.5 s is 90 frames.
    for (int i = 0; i < static_cast<int>(s * 60); ++i) rt.Frame(1 / 60.f);
  }
};

// A start cancels what the last one made, then schedules the plan two seconds later.
TEST_F(Reminders, AStartCancelsOursThenSchedulesThePlan) {
  engine::Runtime rt;
  auto* c = Add(rt, true);
  // Stops short of the two-second delay, so only the cancel may have been made; one more second
  // takes the total to 2.5 s and past it.
  Run(rt, 1.5);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::vector<Argv>{CancelAllArgv()});
  EXPECT_TRUE(c->plan.empty());
  Run(rt, 1);
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(calls[1].size(), 29u);
  std::set<std::string> units;
  for (const Argv& a : calls[1]) {
    // Guards the index below. Argument 4 is the unit name, and a name used twice would make the
    // set smaller than 29.
    ASSERT_GE(a.size(), 5u);
    EXPECT_EQ(a[0], "systemd-run");
    units.insert(a[4]);
  }
  EXPECT_EQ(units.size(), 29u) << "one unit per reminder";
  EXPECT_EQ(calls[1][0][4], "--unit=undercell-reminder-d0");
  EXPECT_EQ(calls[1][0][5], "--on-calendar=2026-12-30 12:00:28");
  EXPECT_EQ(store->GetInt(NotificationControl::count_permission_noti), 1);
}

TEST_F(Reminders, WithoutASchedulerThePlanIsKeptAndOneLineSaysSo) {
  // A stored 10 stands for the eleventh start: it does not ask, and the counter goes back to 0.
  store->SetInt(NotificationControl::count_permission_noti, 10);
  engine::Runtime rt;
  auto* c = Add(rt, false);
  c->whyNotScheduled = "no systemd user session";
  Run(rt, 3);
  EXPECT_EQ(c->plan.size(), 29u);
  auto lines = engine::log::TakeCaptured();
  // Compares the whole line and wants it exactly once, so neither a changed wording nor a repeat
  // gets through.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
              return l == "notifications: 29 reminders cannot be scheduled (no systemd user session); the plan is "
                          "kept, the first at 2026-12-30 12:00:28";
            }), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("permission asked") != std::string::npos; }), 0)
      << "the eleventh start asks nothing";
  EXPECT_EQ(store->GetInt(NotificationControl::count_permission_noti), 0);
}

TEST(ReminderTexts, UnshowablePairsAreLeftOutAndNoneLeftFallsBackToOne) {
  testing_support::TempDir dir;
  auto write = [&](const std::string& body) {
    std::ofstream(dir.path() / "n.json") << body;
    return LoadReminderSettings(dir.path() / "n.json");
  };
  // Two of the seven entries remain, the first and the last. An empty title, a dollar sign, a line
  // break, a percent sign and an entry that is no object each cost only their own entry.
  auto s = write(R"({"appName": "UC", "reminders": [
      {"title": "Dig", "text": "Come back"}, {"title": "", "text": "no title"}, {"title": "Cost", "text": "$HOME"},
      {"title": "Line", "text": "a\nb"}, {"title": "Rate", "text": "100%"}, "not a pair", {"title": "Go", "text": "Now"}]})");
  EXPECT_EQ(s.appName, "UC");
  ASSERT_EQ(s.texts.size(), 2u);
  EXPECT_EQ(s.texts[0].title, "Dig");
  EXPECT_EQ(s.texts[1].text, "Now");
  // An empty file, broken JSON, an empty list and a pair without a text all end with one built-in
  // pair. This matters because a plan made from no texts is empty.
  for (const char* bad : {"", "{", R"({"reminders": []})", R"({"reminders": [{"title": "x"}]})"}) {
    auto f = write(bad);
    EXPECT_EQ(f.texts.size(), 1u) << bad;
  }
}

}  // namespace
}  // namespace services::notify
