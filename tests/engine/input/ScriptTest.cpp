/*
 * Parses input scripts, one JSON object per line, and plays the resulting actions against a small
 * HUD. The parser yields a list sorted by time or, on a bad line, no list and an error text. The
 * player is called once per frame with the script's time, before the frame is stepped: it injects
 * fingers and keys into the input itself and hands screenshot and summary requests back to the
 * caller. Script time starts at zero with each Play(), while the HUD's counters carry on.
 */
#include "app/lib/InputScript.h"
#include "engine/core/Log.h"
#include "engine/input/ScriptPlayer.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiTestScene.h"
#include "ui/ButtonHold.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::input;
using testing_support::UiTestScene;
using Kind = ScriptAction::Kind;

TEST(InputScriptParse, GoodLines) {
  std::string err;
  auto r = app::ParseInputScript(
      "# warm up\n"
      "\n"
      "{\"at\":3,\"look\":[-200,40.5],\"for\":0.5}\n"
      "{\"at\":1,\"joystick\":[0,1],\"for\":2}\n"
      "{\"at\":1,\"touch\":[1280,0],\"for\":0}\n"
      "{\"at\":2,\"tap\":\"digButton\"}\n"
      "{\"at\":2,\"hold\":\"breakButton\",\"for\":1.5}\n"
      "{\"at\":4,\"key\":\"space\",\"for\":1}\n"
      "{\"at\":5,\"screenshot\":\"shots/a.png\"}\n"
      "{\"at\":6,\"summary\":true}\n"
      "{\"at\":7,\"quit\":true}\n",
      "s.jsonl", &err);
  ASSERT_TRUE(r) << err;
  struct {
    Kind kind;
    double at, duration;
    glm::vec2 vec;
    const char* name;
    int line;
  } want[] = {
      {Kind::Joystick, 1, 2, {0, 1}, "", 4},          {Kind::Touch, 1, 0, {1280, 0}, "", 5},
      {Kind::Tap, 2, 0, {0, 0}, "digButton", 6},      {Kind::Hold, 2, 1.5, {0, 0}, "breakButton", 7},
      {Kind::Look, 3, 0.5, {-200, 40.5}, "", 3},      {Kind::Key, 4, 1, {0, 0}, "space", 8},
      {Kind::Screenshot, 5, 0, {0, 0}, "shots/a.png", 9}, {Kind::Summary, 6, 0, {0, 0}, "", 10},
      {Kind::Quit, 7, 0, {0, 0}, "", 11},
  };
  ASSERT_EQ(r->size(), std::size(want));
  for (size_t i = 0; i < r->size(); ++i) {
    auto& a = (*r)[i];
    EXPECT_EQ(a.kind, want[i].kind) << i;
    EXPECT_EQ(a.at, want[i].at) << i;
    EXPECT_EQ(a.duration, want[i].duration) << i;
    EXPECT_EQ(a.vec, want[i].vec) << i;
    EXPECT_EQ(a.name, want[i].name) << i;
    EXPECT_EQ(a.line, want[i].line) << i;
  }
}

TEST(InputScriptParse, BadLinesNameTheLineAndTheReason) {
  struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"{\"at\":1,", "not a JSON object"},
      {"[1,2]", "not a JSON object"},
      {"{\"at\":-1,\"quit\":true}", "\"at\""},
      {"{\"quit\":true}", "\"at\""},
      {"{\"at\":1,\"dance\":true}", "unknown action \"dance\""},
      {"{\"at\":1}", "exactly one action"},
      {"{\"at\":1,\"quit\":true,\"summary\":true}", "exactly one action"},
      {"{\"at\":1,\"summary\":false}", "takes true"},
      {"{\"at\":1,\"joystick\":[0,1.5],\"for\":1}", "within -1..1"},
      {"{\"at\":1,\"joystick\":[0],\"for\":1}", "two numbers"},
      {"{\"at\":1,\"joystick\":[0,1]}", "needs \"for\""},
      {"{\"at\":1,\"look\":[\"a\",1],\"for\":1}", "two numbers"},
      {"{\"at\":1,\"look\":[10,10],\"for\":-1}", "\"for\" must be"},
      {"{\"at\":1,\"touch\":[1300,10],\"for\":1}", "1280x720"},
      {"{\"at\":1,\"tap\":\"\"}", "control name"},
      {"{\"at\":1,\"tap\":\"digButton\",\"for\":1}", "takes no \"for\""},
      {"{\"at\":1,\"hold\":7,\"for\":1}", "control name"},
      {"{\"at\":1,\"key\":\"Hyper\",\"for\":1}", "unknown key \"Hyper\""},
      {"{\"at\":1,\"screenshot\":\"a.jpg\"}", ".png"},
  };
  for (auto& c : cases) {
    std::string err;
    auto r = app::ParseInputScript(std::string("{\"at\":0,\"summary\":true}\n") + c.line + "\n", "p.jsonl", &err);
    EXPECT_FALSE(r) << c.line;
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(err.rfind("p.jsonl:2: ", 0), 0u) << c.line << " said: " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.line << " said: " << err;
  }
}

// A HUD of a dig button (ButtonHold), a stick bottom left and a panel over the top left.
struct ScriptHud : UiTestScene {
  game::ButtonHold* dig = nullptr;
  ui::Joystick* stick = nullptr;
  int clicks = 0, holds = 0;
  ScriptHud() {
    // Built from the constructor body, after the members have their initial values, so the
    // pointers set here are not overwritten.
    Load([this](Scene&, UiTestScene& t) {
          auto* o = t.Element("digButton", {1100, 500, 120, 120});
          o->AddComponent<ui::Image>();
          dig = o->AddComponent<game::ButtonHold>();
          dig->onClick.AddListener([this] { ++clicks; });
          dig->onHold.AddListener([this] { ++holds; });
          auto* base = t.Element("joystick", {40, 480, 200, 200});
          base->AddComponent<ui::Image>();
          stick = base->AddComponent<ui::Joystick>();
          // Covers y 0 to 200 across the whole width, so a look drag has to start below it to
          // count as free screen.
          t.Element("panel", {0, 0, 1280, 200})->AddComponent<ui::Image>();
    });
  }

  // Plays `script` frame by frame for `seconds`, calling `each` after every frame.
  std::vector<ScriptAction> Play(const std::string& script, double seconds, const std::function<void()>& each = {}) {
    std::string err;
    auto parsed = app::ParseInputScript(script, "t.jsonl", &err);
    EXPECT_TRUE(parsed) << err;
    ScriptPlayer player(*parsed);
    std::vector<ScriptAction> forApp;
    // Rounded, since a product such as 1.2 * 60 need not come out whole and truncation could then
    // lose a frame.
    int frames = static_cast<int>(std::lround(seconds * 60));
    for (int f = 0; f < frames; ++f) {
      // Apply() comes before Step() so that what it injects is seen in the same frame.
      for (auto& a : player.Apply(f / 60.0, input, *rt.activeScene())) forApp.push_back(a);
      Step();
      if (each) each();
    }
    // `seconds` has to be long enough for the whole script to run out.
    EXPECT_TRUE(player.finished());
    return forApp;
  }
};

TEST(ScriptPlayer, TapsAndHoldsControlsByName) {
  ScriptHud h;
  h.Play("{\"at\":0.1,\"tap\":\"digButton\"}\n", 0.5);
  EXPECT_EQ(h.clicks, 1);
  EXPECT_EQ(h.holds, 0) << "a tap is shorter than the hold threshold";
  h.Play("{\"at\":0,\"hold\":\"digButton\",\"for\":1}\n", 1.2);
  EXPECT_EQ(h.clicks, 2);
  // onHold fires again each frame while the button stays held: of the 60 frames in 1 s, about the
  // first 6 pass before the threshold. The release at the end counts as a click as well.
  EXPECT_NEAR(h.holds, 54, 1);
  EXPECT_FALSE(h.dig->isHolding);

  log::EnableCapture(true);
  h.dig->gameObject()->SetActive(false);
  h.Play("{\"at\":0,\"tap\":\"digButton\"}\n{\"at\":0,\"tap\":\"nothing\"}\n", 0.1);
  auto lines = log::TakeCaptured();
  log::EnableCapture(false);
  EXPECT_EQ(h.clicks, 2);
  EXPECT_EQ(h.input.touchCount(), 0) << "a skipped tap leaves no finger on the free screen";
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("line 1: control \"digButton\" is hidden"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("line 2: no control named \"nothing\""), std::string::npos) << lines[1];
}

TEST(ScriptPlayer, LookIsAFreeScreenDragOfTheWholeLength) {
  ScriptHud h;
  glm::vec2 total(0.f);
  std::string phases;
  bool everOverUi = false, began = false;
  h.Play("{\"at\":0,\"look\":[300,-100],\"for\":0.5}\n", 1.0, [&] {
    for (auto& t : h.input.touches()) {
      total += t.deltaPosition;
      if (t.phase == TouchPhase::Began) {
        began = true;
        everOverUi = everOverUi || ui::IsPointerOverUI(t.fingerId);
      }
      // Adds a letter only when the phase changes, so a run of Moved frames folds into one M; a
      // Stationary frame in the drag would show up as an S.
      if (phases.empty() || phases.back() != PhaseName(t.phase)[0]) phases += PhaseName(t.phase)[0];
    }
  });
  EXPECT_TRUE(began);
  EXPECT_FALSE(everOverUi);
  EXPECT_EQ(phases, "BME") << "began, moved through the drag, ended";
  EXPECT_NEAR(total.x, 300, 1e-3);
  EXPECT_NEAR(total.y, -100, 1e-3);
  EXPECT_EQ(h.clicks, 0);
}

TEST(ScriptPlayer, JoystickKeysAndRequestsForTheApp) {
  ScriptHud h;
  std::vector<glm::vec2> axes;
  auto forApp = h.Play(
      "{\"at\":0,\"joystick\":[1,0],\"for\":0.2}\n"
      "{\"at\":0.3,\"key\":\"S\",\"for\":0.2}\n"
      "{\"at\":0.1,\"screenshot\":\"a.png\"}\n"
      "{\"at\":0.1,\"summary\":true}\n",
      0.6, [&] { axes.push_back(h.stick->Axes()); });
  // An index is a frame number, so its time is index / 60: 5 is 0.08 s, inside the push; 15 is
  // 0.25 s, after the push ended at 0.2; 25 is 0.42 s, inside the key press from 0.3 to 0.5.
  EXPECT_EQ(axes[5], glm::vec2(1, 0)) << "the finger on the knob pushes the stick right";
  EXPECT_EQ(axes[15], glm::vec2(0, 0));
  EXPECT_EQ(axes[25], glm::vec2(0, -1)) << "S pulls it back through the keyboard axes";
  EXPECT_EQ(axes.back(), glm::vec2(0, 0));
  // The joystick and key actions are carried out by the player, so just the two requests come
  // back, in file order since both are due at 0.1.
  ASSERT_EQ(forApp.size(), 2u);
  EXPECT_EQ(forApp[0].kind, Kind::Screenshot);
  EXPECT_EQ(forApp[1].kind, Kind::Summary);
}

}  // namespace
