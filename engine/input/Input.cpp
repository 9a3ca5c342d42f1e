/*
 * Turns injected finger, key and window events into one consistent state per frame and hands it to
 * the UI. The Inject calls queue events; in the Input phase OnPhase clears last frame's edges,
 * applies the queue until an event has to wait, adds keyboard look and joystick axes, and builds
 * touches_ from fingers_. Canvases get the screen size before Dispatch sends the touches to the
 * event system. Keys bound to controls press them through fingers with ids of their own, so they
 * take the same path as real touches.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/input/KeyBindings.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace engine::input {

Input::Input() { current_ = this; }
Input::~Input() {
  // A newer Input may have taken current_ over; that pointer must survive the end of an older one.
  if (current_ == this) current_ = nullptr;
}

void Input::InjectFingerDown(int id, glm::vec2 pos) { queue_.push_back({Event::Down, id, pos}); }
void Input::InjectFingerMove(int id, glm::vec2 pos) { queue_.push_back({Event::Move, id, pos}); }
void Input::InjectFingerUp(int id, glm::vec2 pos) { queue_.push_back({Event::Up, id, pos}); }
void Input::InjectFingerCancel(int id) { queue_.push_back({Event::Cancel, id}); }
void Input::InjectKey(Key key, bool down) {
  // ApplyKey indexes the key arrays without a check, so a key outside them is dropped here.
  if (Index(key) >= held_.size()) return;
  keyboardSeen_ = true;
  Event e{down ? Event::KeyDown : Event::KeyUp};
  e.key = key;
  queue_.push_back(e);
}
void Input::InjectFocus(bool focused) {
  Event e{Event::Focus};
  e.flag = focused;
  queue_.push_back(e);
}
void Input::InjectPause(bool paused) {
  Event e{Event::Pause};
  e.flag = paused;
  queue_.push_back(e);
}
void Input::InjectQuit() { queue_.push_back({Event::Quit}); }
void Input::InjectScreenSize(glm::vec2 size) {
  // Written as a negated test so that NaN, which fails these comparisons, is refused too.
  if (!(size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y))) {
    log::Warn("input: ignored a screen size of {}x{}", size.x, size.y);
    return;
  }
  queue_.push_back({Event::Resize, 0, size});
}

const Touch* Input::FindTouch(int id) const {
  for (auto& t : touches_)
    if (t.fingerId == id) return &t;
  return nullptr;
}

Input::Finger* Input::Find(int id) {
  for (auto& f : fingers_)
    if (f.touch.fingerId == id) return &f;
  return nullptr;
}

glm::vec2 Input::keyboardMoveAxes() const {
  glm::vec2 a(0.f);
  for (auto& b : DesktopKeyBindings()) {
    if (!GetKey(b.key)) continue;
    if (b.action == KeyAction::MoveForward) a.y += 1;
    if (b.action == KeyAction::MoveBack) a.y -= 1;
    if (b.action == KeyAction::MoveLeft) a.x -= 1;
    if (b.action == KeyAction::MoveRight) a.x += 1;
  }
  // Two keys bound to one direction count once. Forward and right together give (1, 1), length
  // 1.41, scaled to about (0.71, 0.71), so a diagonal is no faster.
  a = glm::clamp(a, glm::vec2(-1.f), glm::vec2(1.f));
  float len = glm::length(a);
  return len > 1.f ? a / len : a;
}

void Input::OnPhase(FramePhase phase, Runtime& rt) {
  if (phase != FramePhase::Input) return;
  if (feed_) feed_->Poll(*this);
  BeginFrame();
  ProcessQueue(rt);
  KeyboardLook(rt);
  FeedJoysticks();
  touches_.clear();
  for (auto& f : fingers_) {
    Touch& t = f.touch;
    if (t.phase == TouchPhase::Began) {
      t.deltaPosition = glm::vec2(0.f);
    } else {
      // Measured from the position at the start of the frame, so several moves merge: 100 to 110
      // to 130 gives 30. An ended finger keeps its phase and still carries its last movement.
      t.deltaPosition = t.position - f.framePos;
      if (t.phase == TouchPhase::Stationary && t.deltaPosition != glm::vec2(0.f)) t.phase = TouchPhase::Moved;
    }
    touches_.push_back(t);
  }
  SyncCanvases(rt);
  Dispatch();
}

void Input::BeginFrame() {
  // Lifted and canceled fingers stayed one frame so that readers and Dispatch could see them; they
  // go now. held_ is left alone below, as a key stays down across frames.
  std::erase_if(fingers_, [](const Finger& f) {
    return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
  });
  for (auto& f : fingers_) {
    f.touch.phase = TouchPhase::Stationary;
    f.framePos = f.touch.position;
    f.changed = false;
  }
  pressed_.fill(false);
  released_.fill(false);
  keyChanged_.fill(false);
}

void Input::ProcessQueue(Runtime& rt) {
  size_t i = 0;
  for (; i < queue_.size(); ++i) {
    // Copied, because a handler called below may inject events and so grow the queue; those are
    // still within reach of this loop.
    const Event e = queue_[i];
    bool done = true;
    switch (e.type) {
      case Event::Down:
      case Event::Move:
      case Event::Up:
      case Event::Cancel: done = ApplyFinger(e); break;
      case Event::KeyDown:
      case Event::KeyUp: done = ApplyKey(e, rt); break;
      case Event::Focus:
        if (!e.flag) CancelEverything();
        rt.SendFocus(e.flag);
        break;
      case Event::Pause:
        if (e.flag) CancelEverything();
        rt.SendPause(e.flag);
        break;
      case Event::Quit: rt.Quit(); break;
      case Event::Resize:
        if (screen_ != e.pos) canvasDirty_ = true;
        screen_ = e.pos;
        break;
    }
    // The waiting event and all after it stay queued in order. A tap that arrives whole in one
    // frame applies its down now and its up next frame, so the finger is seen both times.
    if (!done) break;
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Input::StartFinger(int id, glm::vec2 pos) {
  Finger f;
  f.touch = Touch{id, TouchPhase::Began, pos, glm::vec2(0.f)};
  f.framePos = pos;
  f.changed = true;
  fingers_.push_back(f);
}

void Input::EndFinger(int id, bool canceled) {
  Finger* f = Find(id);
  if (!f || f->touch.phase == TouchPhase::Ended || f->touch.phase == TouchPhase::Canceled) return;
  f->touch.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  f->changed = true;
}

bool Input::ApplyFinger(const Event& e) {
  Finger* f = Find(e.id);
  bool ended = f && (f->touch.phase == TouchPhase::Ended || f->touch.phase == TouchPhase::Canceled);
  switch (e.type) {
    case Event::Down:
      if (ended) return false;  // a new touch on a finger that just lifted: next frame
      if (f) {
        f->touch.position = e.pos;  // a repeated down is a move
      } else {
        StartFinger(e.id, e.pos);
      }
      return true;
    case Event::Move:
      if (f && !ended) f->touch.position = e.pos;
      return true;
    case Event::Up:
    case Event::Cancel:
      if (!f || ended) return true;
      if (f->changed) return false;  // began this frame: let it be seen once first
      if (e.type == Event::Up) f->touch.position = e.pos;
      EndFinger(e.id, e.type == Event::Cancel);
      return true;
    default: return true;
  }
}

bool Input::ApplyKey(const Event& e, Runtime& rt) {
  size_t k = Index(e.key);
  bool down = e.type == Event::KeyDown;
  if (held_[k] == down) return true;  // repeats and stray ups change nothing
  // One change per key and frame: a press and release applied together would set both edges, yet
  // readers would never see the key held.
  if (keyChanged_[k]) return false;
  keyChanged_[k] = true;
  held_[k] = down;
  (down ? pressed_ : released_)[k] = true;
  auto bindings = DesktopKeyBindings();
  for (size_t b = 0; b < bindings.size(); ++b)
    if (bindings[b].key == e.key) RunBinding(b, down, rt);
  return true;
}

void Input::RunBinding(size_t index, bool down, Runtime& rt) {
  const KeyBinding& b = DesktopKeyBindings()[index];
  // One id per binding rather than per control, so two keys on the same control hold separate
  // fingers and releasing one does not lift the other.
  int finger = kKeyFingerBase + static_cast<int>(index);
  switch (b.action) {
    case KeyAction::HoldControl:
    case KeyAction::HoldCrosshair: {
      if (!down) {
        EndFinger(finger, false);
        return;
      }
      if (Find(finger)) return;
      Scene* scene = rt.activeScene();
      // The middle of the screen serves HoldCrosshair when no active crosshair rect is found;
      // HoldControl returns instead when its control is missing or unreachable.
      glm::vec2 at = screen_ * 0.5f;
      std::string_view name = b.action == KeyAction::HoldControl ? b.control : std::string_view("crosshairUI");
      GameObject* control = scene ? ui::FindControl(*scene, name) : nullptr;
      if (!control && scene) control = scene->Find(name);
      auto* rect = control ? control->GetComponent<ui::RectWidget>() : nullptr;
      if (b.action == KeyAction::HoldControl) {
        if (!control || !ui::IsControlReachable(*control)) return;  // hidden control: the key does nothing
        at = rect->ScreenRect().center();
      } else if (rect && control->activeInHierarchy()) {
        at = rect->ScreenRect().center();
      }
      StartFinger(finger, at);
      return;
    }
    case KeyAction::ToggleHelp:
      if (down) helpVisible_ = !helpVisible_;
      return;
    case KeyAction::Quit:
      // onBack is asked first; a true result means the press was used up and the game keeps
      // running.
      if (down && !(onBack && onBack())) rt.Quit();
      return;
    default: return;  // axes and look are read from the held keys each frame
  }
}

void Input::CancelEverything() {
  for (auto& f : fingers_) {
    if (f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled) continue;
    f.touch.phase = TouchPhase::Canceled;
    f.changed = true;
  }
  for (size_t k = 0; k < held_.size(); ++k)
    if (held_[k]) {
      held_[k] = false;
      released_[k] = true;
      // RunBinding is not called here, as the loop above has already canceled the fingers those
      // keys held. The mark makes a new press of the key wait for the next frame.
      keyChanged_[k] = true;
    }
}

void Input::KeyboardLook(Runtime& rt) {
  glm::vec2 dir(0.f);
  for (auto& b : DesktopKeyBindings()) {
    if (!GetKey(b.key)) continue;
    if (b.action == KeyAction::LookUp) dir.y -= 1;
    if (b.action == KeyAction::LookDown) dir.y += 1;
    if (b.action == KeyAction::LookLeft) dir.x -= 1;
    if (b.action == KeyAction::LookRight) dir.x += 1;
  }
  dir = glm::clamp(dir, glm::vec2(-1.f), glm::vec2(1.f));
  // The finger covers the time since the last frame in the direction the keys held over it, so
  // a key held for a second drags keyLookSpeed pixels at any frame rate: the frame a key goes
  // down only places the finger, the frame it comes up still moves it.
  glm::vec2 held = keyLookDir_;
  keyLookDir_ = dir;
  Finger* f = Find(kKeyLookFingerId);
  bool live = f && f->touch.phase != TouchPhase::Ended && f->touch.phase != TouchPhase::Canceled;
  // Uses the previous frame's direction and real time, so it works while paused: speed 500 over
  // 0.02 s is 10 pixels.
  if (live && !f->changed) f->touch.position += held * keyLookSpeed * rt.time.unscaledDeltaTime;
  if (dir == glm::vec2(0.f)) {
    if (live && !f->changed) EndFinger(kKeyLookFingerId, false);
    return;
  }
  if (!f) {
    if (auto p = FreeScreenPoint(rt)) StartFinger(kKeyLookFingerId, *p);
    else keyLookDir_ = glm::vec2(0.f);
  }
}

std::optional<glm::vec2> Input::FreeScreenPoint(Runtime& rt, glm::vec2 travel) const {
  // Right of the crosshair and a little above it first: away from the thumb controls and from
  // whatever the crosshair points at.
  glm::vec2 preferred = screen_ * glm::vec2(0.7f, 0.4f);
  std::vector<glm::vec2> candidates;
  for (int y = 1; y < 12; ++y)
    for (int x = 1; x < 16; ++x) candidates.push_back(screen_ * glm::vec2(x / 16.f, y / 12.f));
  // Nearest to the preferred point first; equal distances keep grid order, so the choice is
  // repeatable. At 1280 by 720 the preferred point is (896, 288) and the 165 grid points lie 80 by
  // 60 apart.
  std::stable_sort(candidates.begin(), candidates.end(), [&](glm::vec2 a, glm::vec2 b) {
    return glm::length(a - preferred) < glm::length(b - preferred);
  });
  std::optional<glm::vec2> anyFree;
  for (glm::vec2 p : candidates) {
    if (ui::RaycastUi(rt, p)) continue;
    glm::vec2 end = p + travel;
    if (end.x >= 0 && end.y >= 0 && end.x <= screen_.x && end.y <= screen_.y) return p;
    // Kept as second best: the nearest free point, though its travel would leave the screen. If
    // the UI covers all the points, the result is empty.
    if (!anyFree) anyFree = p;
  }
  return anyFree;
}

void Input::FeedJoysticks() {
  glm::vec2 axes = keyboardMoveAxes();
  // Sent every frame, zeros included, so the axes drop back once the keys are released.
  for (ui::Joystick* j : ui::Joystick::All()) j->SetKeyboardAxes(axes);
}

void Input::SyncCanvases(Runtime& rt) {
  // A window of another size keeps every canvas, new ones too, in step each frame; headless
  // at the reference size there is nothing to do after the first pass.
  bool windowed = screen_ != kHeadlessScreen;
  if (!canvasDirty_ && !windowed && lastScene_ == rt.activeScene()) return;
  canvasDirty_ = false;
  lastScene_ = rt.activeScene();
  for (Scene* s : {&rt.persistentScene(), rt.activeScene()}) {
    if (!s) continue;
    s->Each<ui::Canvas>([&](ui::Canvas* c) { c->screenSize = screen_; });
  }
}

void Input::Dispatch() {
  ui::EventSystem* es = ui::EventSystem::current();
  if (!es) return;
  for (const Touch& t : touches_) {
    // A finger that moved and lifted within one frame gets no PointerMove, just PointerUp at its
    // final position.
    switch (t.phase) {
      case TouchPhase::Began: es->PointerDown(t.fingerId, t.position); break;
      case TouchPhase::Moved: es->PointerMove(t.fingerId, t.position); break;
      case TouchPhase::Ended: es->PointerUp(t.fingerId, t.position); break;
      case TouchPhase::Canceled: es->PointerCancel(t.fingerId); break;
      case TouchPhase::Stationary: break;
    }
  }
}

}  // namespace engine::input
