/*
 * Drives the input model by injecting events, stepping a frame and reading back what the frame
 * made of them. A finger or key that goes down and up between two steps has the second change held
 * over to the next frame, so the checks depend on the number of steps taken. Touch, mouse, script
 * and keyboard end up as fingers with ids of their own, which the UI then finds over a button or
 * over free screen. The SDL test feeds the same model from SDL's event queue.
 */
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/ScriptPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTestScene.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::input;
using testing_support::UiTestScene;

// An empty string means no touches; otherwise the entries follow the order of touches(), so
// expectations with two fingers depend on it.
std::string Phases(const Input& in) {
  std::string s;
  for (auto& t : in.touches()) {
    if (!s.empty()) s += ' ';
    s.append(std::to_string(t.fingerId)).append(":").append(PhaseName(t.phase));
  }
  return s;
}

TEST(InputTouches, PhasesAndDeltasOverFrames) {
  UiTestScene w(nullptr);
  w.Down(0, {100, 100});
  EXPECT_EQ(Phases(w.input), "0:Began");
  EXPECT_EQ(w.input.touches()[0].deltaPosition, glm::vec2(0.f));
  w.input.InjectFingerMove(0, {110, 100});
  w.input.InjectFingerMove(0, {120, 90});  // two moves in a frame add up
  w.Step();
  EXPECT_EQ(Phases(w.input), "0:Moved");
  EXPECT_EQ(w.input.touches()[0].deltaPosition, glm::vec2(20, -10));
  w.Step();
  EXPECT_EQ(Phases(w.input), "0:Stationary");
  EXPECT_EQ(w.input.touches()[0].deltaPosition, glm::vec2(0.f));
  w.Up(0, {125, 90});
  EXPECT_EQ(Phases(w.input), "0:Ended");
  // The lift is 5 to the right of the last move at x = 120, and that bit of travel is still
  // reported.
  EXPECT_EQ(w.input.touches()[0].deltaPosition, glm::vec2(5, 0));
  w.Step();
  EXPECT_EQ(Phases(w.input), "");

  // Down and up inside one frame (a fast tap) are seen over two frames, not lost.
  w.input.InjectFingerDown(4, {10, 10});
  // Four events for one finger need four frames, because each frame shows a single phase of it;
  // the fifth frame is empty.
  w.input.InjectFingerUp(4, {10, 10});
  w.input.InjectFingerDown(4, {30, 30});  // and the next tap of the same finger after that
  w.input.InjectFingerUp(4, {30, 30});
  std::vector<std::string> frames;
  for (int i = 0; i < 5; ++i) {
    w.Step();
    frames.push_back(Phases(w.input));
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"4:Began", "4:Ended", "4:Began", "4:Ended", ""}));
}

TEST(InputKeys, HeldPressedReleasedAndFastTaps) {
  UiTestScene w(nullptr);
  w.input.InjectKey(Key::G, true);
  w.Step();
  EXPECT_TRUE(w.input.GetKey(Key::G));
  EXPECT_TRUE(w.input.GetKeyDown(Key::G));
  w.input.InjectKey(Key::G, true);  // a repeat changes nothing
  w.Step();
  EXPECT_TRUE(w.input.GetKey(Key::G));
  EXPECT_FALSE(w.input.GetKeyDown(Key::G));
  // Release and press in the same frame: the release is taken first, so the key reads as up for
  // this frame and GetKeyDown() turns true in the next.
  w.input.InjectKey(Key::G, false);
  w.input.InjectKey(Key::G, true);
  w.Step();
  EXPECT_TRUE(w.input.GetKeyUp(Key::G));
  EXPECT_FALSE(w.input.GetKey(Key::G));
  w.Step();
  EXPECT_TRUE(w.input.GetKeyDown(Key::G)) << "the second press waits a frame";
  EXPECT_EQ(ParseKey("space"), Key::Space);
  EXPECT_EQ(ParseKey("F1"), Key::F1);
  EXPECT_EQ(ParseKey("Ctrl"), std::nullopt);
}

// Records the platform's lifecycle calls.
struct LifecycleRecorder : Component {
  std::vector<std::string> seen;
  void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
};

TEST(InputLifecycle, ForwardedToRuntimeAndCancelsFingersAndKeys) {
  LifecycleRecorder* rec = nullptr;
  UiTestScene w([&](Scene& s, UiTestScene&) { rec = s.CreateObject("rec")->AddComponent<LifecycleRecorder>(); });
  w.input.InjectKey(Key::W, true);
  w.Down(0, {10, 10});
  w.input.InjectFocus(false);
  w.Step();
  EXPECT_EQ(Phases(w.input), "0:Canceled");
  EXPECT_FALSE(w.input.GetKey(Key::W));
  EXPECT_TRUE(w.input.GetKeyUp(Key::W));
  w.input.InjectFocus(true);
  // Focus, pause and resume are delivered within one step and in order, unlike a key's release and
  // press, which are spread over two frames.
  w.input.InjectPause(true);
  w.input.InjectPause(false);
  w.Step();
  EXPECT_EQ(rec->seen, (std::vector<std::string>{"blur", "focus", "pause", "resume"}));
  EXPECT_FALSE(w.rt.quitRequested());
  w.input.InjectQuit();
  w.Step();
  EXPECT_TRUE(w.rt.quitRequested());
}

TEST(InputScreen, CanvasFollowsTheWindowSize) {
  UiTestScene w(nullptr);
  w.Step();
  auto* canvas = w.canvas->GetComponent<ui::Canvas>();
  EXPECT_EQ(canvas->screenSize, glm::vec2(1280, 720));
  w.input.InjectScreenSize({1920, 1080});
  // Sent after the good size, so the check also shows that a refused size leaves the last accepted
  // one in place.
  w.input.InjectScreenSize({-1, 5});  // nonsense is refused
  w.Step();
  EXPECT_EQ(canvas->screenSize, glm::vec2(1920, 1080));
  EXPECT_EQ(w.input.screenSize(), glm::vec2(1920, 1080));
}

// A HUD with one button in the bottom right and the rest of the screen free.
struct Hud : UiTestScene {
  ui::Button* dig = nullptr;
  int clicks = 0;
  Hud() {
    // Load() is called from the constructor body, after dig and clicks have their initial values.
    // A builder run inside the base constructor would have its pointer reset to null by the member
    // initialiser.
    Load([this](Scene&, UiTestScene& t) {
          auto* o = t.Element("digButton", {1100, 500, 120, 120});
          o->AddComponent<ui::Image>();
          dig = o->AddComponent<ui::Button>();
          dig->onClick.AddListener([this] { ++clicks; });
    });
  }
};

// Every source of fingers lands in the same model: over the button it is over UI, elsewhere not.
TEST(InputSources, OverUiOrFreeScreenForEverySource) {
  const glm::vec2 onButton{1160, 560}, free{400, 300};
  struct Source {
    const char* name;
    int finger;
    std::function<void(Hud&, glm::vec2)> down;
  } sources[] = {
      {"touch", 0, [](Hud& h, glm::vec2 p) { h.input.InjectFingerDown(0, p); }},
      {"mouse", kMouseFingerId, [](Hud& h, glm::vec2 p) { h.input.InjectFingerDown(kMouseFingerId, p); }},
      {"script", kScriptFingerBase,
       [](Hud& h, glm::vec2 p) {
         ScriptAction a;
         a.kind = ScriptAction::Kind::Touch;
         a.vec = p;
         // A duration of 1 s keeps the finger down past the one frame stepped below. The player is
         // gone by then, so the press lives on in the input.
         a.duration = 1;
         ScriptPlayer player({a});
         player.Apply(0, h.input, *h.rt.activeScene());
       }},
  };
  for (auto& s : sources) {
    for (glm::vec2 p : {onButton, free}) {
      Hud h;
      s.down(h, p);
      h.Step();
      ASSERT_NE(h.input.FindTouch(s.finger), nullptr) << s.name;
      EXPECT_EQ(ui::IsPointerOverUI(s.finger), p == onButton) << s.name;
      EXPECT_EQ(h.dig->isPressed(), p == onButton) << s.name;
    }
  }
}

TEST(InputKeyboardScheme, HoldKeysPressControlsAndArrowsDragTheFreeScreen) {
  Hud h;
  h.input.InjectKey(Key::F, true);
  h.Step();
  // A key's finger id is the base plus its row index, so the tenth row gives 9; the assert below
  // stops the test if the table is reordered.
  const int digFinger = kKeyFingerBase + 9;  // F is the tenth row of the table
  ASSERT_EQ(DesktopKeyBindings()[9].key, Key::F);
  ASSERT_NE(h.input.FindTouch(digFinger), nullptr);
  EXPECT_TRUE(h.dig->isPressed());
  EXPECT_TRUE(ui::IsPointerOverUI(digFinger));
  h.input.InjectKey(Key::F, false);
  h.Step();
  EXPECT_EQ(h.clicks, 1);

  // With the button hidden the key does nothing: no stray finger turns the view.
  h.dig->gameObject()->SetActive(false);
  h.input.InjectKey(Key::F, true);
  h.Step();
  EXPECT_EQ(h.input.touchCount(), 0);
  h.input.InjectKey(Key::F, false);

  h.input.InjectKey(Key::Right, true);
  h.Step();
  const Touch* look = h.input.FindTouch(kKeyLookFingerId);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->phase, TouchPhase::Began);
  EXPECT_FALSE(ui::IsPointerOverUI(kKeyLookFingerId));
  h.Step();
  // Looked up again after the step instead of reusing the pointer from the frame before. In one
  // 1/60 s frame the held arrow moves the finger by a sixtieth of keyLookSpeed.
  look = h.input.FindTouch(kKeyLookFingerId);
  EXPECT_EQ(look->phase, TouchPhase::Moved);
  EXPECT_NEAR(look->deltaPosition.x, h.input.keyLookSpeed / 60.f, 1e-3);
  EXPECT_EQ(look->deltaPosition.y, 0.f);
  h.input.InjectKey(Key::Right, false);
  h.Step();
  EXPECT_EQ(h.input.FindTouch(kKeyLookFingerId)->phase, TouchPhase::Ended);

  EXPECT_FALSE(h.input.helpVisible());
  h.input.InjectKey(Key::F1, true);
  h.Step();
  EXPECT_TRUE(h.input.helpVisible());
  EXPECT_NE(KeyHelpText().find("F1"), std::string::npos);
  h.input.InjectKey(Key::Escape, true);
  h.Step();
  EXPECT_TRUE(h.rt.quitRequested());
}

// The SDL feed on SDL's own event queue (no window needed): touches in normalised
// coordinates, the mouse as its own finger, keys by scancode, the quit event.
TEST(InputSdlFeed, TranslatesSdlEvents) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    // The inner scope destroys the Hud, and the input with it, before SDL_Quit() runs.
    Hud h;
    h.input.AttachWindow(nullptr);
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = 123456;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    // The event is a union, so it is cleared before being filled as another type; leftover finger
    // fields would otherwise be read as button fields.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 1160;
    e.button.y = 560;
    SDL_PushEvent(&e);
    e.button.which = SDL_TOUCH_MOUSEID;  // a mouse event made up from a touch: ignored
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    SDL_PushEvent(&e);
    h.Step();
    // SDL's finger id 123456 becomes the small id 0, while the mouse has its fixed 1000. The touch
    // position is scaled by the 1280x720 screen: 0.5 * 1280 = 640 and 0.25 * 720 = 180.
    EXPECT_EQ(Phases(h.input), "0:Began 1000:Began");
    EXPECT_EQ(h.input.FindTouch(0)->position, glm::vec2(640, 180));
    EXPECT_TRUE(ui::IsPointerOverUI(kMouseFingerId));
    EXPECT_FALSE(ui::IsPointerOverUI(0));
    EXPECT_TRUE(h.input.GetKey(Key::W));

    e = {};
    e.type = SDL_FINGERUP;
    e.tfinger.touchId = 7;
    // The same touch and finger ids as in the down event tie this lift to finger 0.
    e.tfinger.fingerId = 123456;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 1160;
    e.button.y = 560;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    h.Step();
    EXPECT_EQ(Phases(h.input), "0:Ended 1000:Ended");
    // The one click comes from the mouse finger; the touch went down and up over free screen.
    EXPECT_EQ(h.clicks, 1);
    EXPECT_TRUE(h.rt.quitRequested());
  }
  SDL_Quit();
}

}  // namespace
