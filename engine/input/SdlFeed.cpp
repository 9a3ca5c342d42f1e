/*
 * Drains SDL's event queue on each Poll and translates the events it knows into Inject calls,
 * which Input applies later in the same order. Touch positions are scaled to window pixels, and
 * the left mouse button becomes a finger with a fixed id. Between polls the feed remembers which
 * small id each SDL finger holds, from its down to its up, and whether the mouse button is held.
 * The window size goes out ahead of the first events.
 */
#include "engine/input/SdlFeed.h"

#include "engine/input/Input.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <utility>

namespace engine::input {
namespace {

// The range checks rely on both enums listing letters, 1 to 9 and function keys in the same
// unbroken order. SDL puts 0 after 9 while Key has Num0 before Num1, so 0 needs its own case.
// Scancodes name physical positions, so WASD keeps its shape on other keyboard layouts.
std::optional<Key> FromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    default: return std::nullopt;
  }
}

class SdlFeed : public InputFeed {
 public:
  explicit SdlFeed(SDL_Window* w) : window_(w) {
    // Each device speaks for itself: no touches made up from the mouse or the other way round.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  }

  void Poll(Input& in) override {
    if (!sizeSent_) {
      sizeSent_ = true;
      in.InjectScreenSize(WindowSize());
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e, in);
  }

 private:
  glm::vec2 WindowSize() const {
    int w = 1280, h = 720;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }

  // Gives an SDL finger the lowest id not in use: with 0 and 1 down, lifting 0 makes the next new
  // finger 0 again. Without create an unknown finger gives -1, so a motion or up with no recorded
  // down is dropped.
  int FingerId(SDL_TouchID t, SDL_FingerID f, bool create) {
    auto key = std::make_pair(t, f);
    if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
    if (!create) return -1;
    auto used = [&](int v) {
      for (auto& kv : fingers_)
        if (kv.second == v) return true;
      return false;
    };
    int id = 0;
    while (used(id)) ++id;
    fingers_[key] = id;
    return id;
  }

  void Handle(const SDL_Event& e, Input& in) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING: in.InjectQuit(); break;
      case SDL_APP_WILLENTERBACKGROUND: in.InjectPause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: in.InjectPause(false); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) in.InjectFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.InjectFocus(false);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) in.InjectScreenSize(WindowSize());
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // SDL reports touches as fractions of the window, so x 0.5 in a window 1280 wide is 640,
        // in the same units as the mouse events.
        glm::vec2 pos = glm::vec2(e.tfinger.x, e.tfinger.y) * WindowSize();
        int id = FingerId(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN) in.InjectFingerDown(id, pos);
        if (e.type == SDL_FINGERMOTION) in.InjectFingerMove(id, pos);
        if (e.type == SDL_FINGERUP) {
          in.InjectFingerUp(id, pos);
          // The id becomes free after its up is queued, so a new finger that takes it over comes
          // later in the queue.
          fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Skips mouse events that SDL made from touches, which would count one finger twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
        if (mouseDown_) in.InjectFingerDown(kMouseFingerId, {float(e.button.x), float(e.button.y)});
        else in.InjectFingerUp(kMouseFingerId, {float(e.button.x), float(e.button.y)});
        break;
      case SDL_MOUSEMOTION:
        // Motion with the button up is hovering, which a finger cannot do.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        in.InjectFingerMove(kMouseFingerId, {float(e.motion.x), float(e.motion.y)});
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat would look like further presses of a key that is already down.
        if (e.key.repeat) break;
        if (auto k = FromScancode(e.key.keysym.scancode)) in.InjectKey(*k, e.type == SDL_KEYDOWN);
        break;
      default: break;
    }
  }

  SDL_Window* window_;
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
  bool mouseDown_ = false;
  bool sizeSent_ = false;
};

}  // namespace

std::unique_ptr<InputFeed> MakeSdlFeed(SDL_Window* window) { return std::make_unique<SdlFeed>(window); }

void Input::AttachWindow(SDL_Window* window) {
  SetFeed(MakeSdlFeed(window));
  keyboardSeen_ = true;  // a desktop window comes with its keyboard
}

}  // namespace engine::input
