#pragma once
// Input: the frame's touches and keys, as one model for every source.
//
// Sources push raw events through the Inject calls at any time: the platform feed (SDL touch,
// mouse and keyboard; see InputFeed.h), scripts (ScriptPlayer.h) and tests. In the Input phase
// of each frame Input polls its feed, applies the queued events in order and publishes this
// frame's touches and key states, then hands every touch to the current ui::EventSystem, so
// buttons get their pointer events before any Update runs. A finger's down and up (or a key's)
// arriving within one frame are spread over two frames, so every touch is seen as Began once.
//
// The desktop keyboard scheme (KeyBindings.h) is turned into the same model here: WASD feed the
// on-screen joysticks' keyboard axes, the arrows move a finger across the free screen, the hold
// keys put a finger on their HUD control (or the crosshair) while down.
//
// Lifecycle events go to the Runtime at once: focus (SendFocus), pause (SendPause), quit (Quit).
// Losing focus or pausing cancels every finger and releases every key.
//
// The owner (the app or a test) creates one Input, registers it with Runtime::AddSystem and
// keeps it alive while registered. Main thread only.
#include "engine/core/Runtime.h"
#include "engine/input/InputFeed.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"

#include <glm/glm.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct SDL_Window;

namespace engine::input {

class Input : public FrameSystem {
 public:
  static constexpr glm::vec2 kHeadlessScreen{1280.f, 720.f};

  Input();
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  static Input* current() { return current_; }

  // Takes SDL events from now on (the window must exist; SDL video is initialised by its maker).
  void AttachWindow(SDL_Window* window);
  void SetFeed(std::unique_ptr<InputFeed> feed) { feed_ = std::move(feed); }

  // --- raw events, applied in the next Input phase, in order
  void InjectFingerDown(int fingerId, glm::vec2 pos);
  void InjectFingerMove(int fingerId, glm::vec2 pos);
  void InjectFingerUp(int fingerId, glm::vec2 pos);
  void InjectFingerCancel(int fingerId);
  void InjectKey(Key key, bool down);
  void InjectFocus(bool focused);
  void InjectPause(bool paused);
  void InjectQuit();
  void InjectScreenSize(glm::vec2 size);

  // --- this frame
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch* FindTouch(int fingerId) const;
  bool GetKey(Key k) const { return held_[Index(k)]; }
  bool GetKeyDown(Key k) const { return pressed_[Index(k)]; }
  bool GetKeyUp(Key k) const { return released_[Index(k)]; }
  // The WASD axes, -1..1, y forward.
  glm::vec2 keyboardMoveAxes() const;
  bool helpVisible() const { return helpVisible_; }
  glm::vec2 screenSize() const { return screen_; }
  // A point on the screen not over any UI element, from where a finger moving by `travel`
  // stays on screen if such a point exists; nullopt when the whole screen is covered.
  std::optional<glm::vec2> FreeScreenPoint(Runtime& rt, glm::vec2 travel = glm::vec2(0.f)) const;

  // The desktop's back key (Esc) asks this first: when it returns true it took the key (a
  // full-screen ad closed) and the game does not quit. Whoever sets it clears it.
  std::function<bool()> onBack;

  // Pixels per second an arrow key drags; with the default look speed that turns 90 degrees a
  // second at any frame rate.
  float keyLookSpeed = 540.f;
  // A keyboard is there: the window's (desktop) or one whose keys have come in. The HUD then
  // names the keys on its controls.
  bool keyboardSeen() const { return keyboardSeen_; }

  void OnPhase(FramePhase phase, Runtime& rt) override;

 private:
  struct Event {
    enum Type { Down, Move, Up, Cancel, KeyDown, KeyUp, Focus, Pause, Quit, Resize } type;
    int id = 0;
    glm::vec2 pos{0.f};
    Key key = Key::A;
    bool flag = false;
  };
  struct Finger {
    Touch touch;
    glm::vec2 framePos{0.f};
    bool changed = false;  // began or ended this frame
  };
  static size_t Index(Key k) { return static_cast<size_t>(k); }

  void BeginFrame();
  void ProcessQueue(Runtime& rt);
  bool ApplyFinger(const Event& e);  // false: leave it for the next frame
  bool ApplyKey(const Event& e, Runtime& rt);
  void RunBinding(size_t index, bool down, Runtime& rt);
  void StartFinger(int id, glm::vec2 pos);
  void EndFinger(int id, bool canceled);
  void CancelEverything();
  void KeyboardLook(Runtime& rt);
  void FeedJoysticks();
  void SyncCanvases(Runtime& rt);
  void Dispatch();
  Finger* Find(int id);

  static inline Input* current_ = nullptr;
  std::unique_ptr<InputFeed> feed_;
  std::vector<Event> queue_;
  std::vector<Finger> fingers_;  // in the order they began
  std::vector<Touch> touches_;
  std::array<bool, kKeyCount> held_{}, pressed_{}, released_{}, keyChanged_{};
  glm::vec2 screen_ = kHeadlessScreen;
  bool canvasDirty_ = true;
  const Scene* lastScene_ = nullptr;
  bool helpVisible_ = false;
  bool keyboardSeen_ = false;
  glm::vec2 keyLookDir_{0.f};  // the arrows' direction of the last frame
};

}  // namespace engine::input
