#include "app/lib/BotHands.h"

#include "app/lib/BotMap.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "game/player/CameraLook.h"
#include "game/player/PlayerDigger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {
namespace {

constexpr int kLookFinger = 3000;  // the bot's fingers, apart from a script's and a person's
constexpr int kPressFinger = 3001;
// What the game takes for a tap rather than a drag (a little more, to be sure).
constexpr double kTapTime = 0.35;
constexpr float kTapSlop = 25.f;

float Wrap(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

float BodyRadius() {
  auto* d = game::PlayerDigger::instance;
  auto* capsule = d ? d->gameObject()->GetComponent<engine::physics::CharacterController>() : nullptr;
  return capsule ? capsule->radius() : 0.f;
}

}  // namespace

void BotHands::Key(engine::input::Key k, bool down) {
  bool held = std::find(keys_.begin(), keys_.end(), k) != keys_.end();
  if (held == down) return;
  in_->InjectKey(k, down);
  if (down)
    keys_.push_back(k);
  else
    std::erase(keys_, k);
}

void BotHands::ReleaseAll() {
  if (!in_) return;
  if (lookFinger_ >= 0) in_->InjectFingerUp(lookFinger_, lookAt_);
  lookFinger_ = -1;
  Release();
  for (auto k : std::vector(keys_)) Key(k, false);
}

bool BotHands::Aim(glm::vec3 target, float tolerance) {
  auto* look = find_.One<game::CameraLook>(*rt_);
  if (!look || !look->m_CameraTransform) return false;
  if (!look->enabled() || look->isRotating) return false;  // the game is turning the view
  glm::vec3 d = target - look->m_CameraTransform->position();
  float yaw = glm::degrees(std::atan2(d.x, d.z));
  float pitch = glm::degrees(std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z))));
  float dy = Wrap(yaw - look->targetHorizontalRot), dp = pitch - look->targetVerticalRot;
  bool aligned = std::abs(dy) < tolerance && std::abs(dp) < tolerance &&
                 std::abs(Wrap(look->currentHorizontalRot - look->targetHorizontalRot)) < tolerance &&
                 std::abs(look->currentVerticalRot - look->targetVerticalRot) < tolerance;
  if (aligned) {
    // A short small drag lifted at once is a tap on whatever lies under the finger (an ore in
    // view gets picked up): such a finger stays down a little longer, still.
    bool tap = rt_->time.time - lookDownTime_ < kTapTime && glm::distance(lookAt_, lookDownAt_) < kTapSlop;
    if (lookFinger_ >= 0 && !tap) {
      in_->InjectFingerUp(lookFinger_, lookAt_);
      lookFinger_ = -1;
    }
    return true;
  }
  // Degrees per pixel: the look turns by pixels x sensitivity, at any frame rate.
  glm::vec2 perPixel = look->m_Sensitivity * game::CameraLook::kTunedFrame;
  glm::vec2 move{dy / perPixel.x * look->invertX, dp / perPixel.y * look->invertY};
  float len = glm::length(move);
  if (len > 40.f) move *= 40.f / len;  // a finger moves a few tens of pixels a frame
  if (lookFinger_ < 0) {
    auto free = in_->FreeScreenPoint(*rt_, glm::vec2(0.f));
    if (!free) return false;
    lookFinger_ = kLookFinger;
    lookAt_ = lookDownAt_ = *free;
    lookDownTime_ = rt_->time.time;
    in_->InjectFingerDown(lookFinger_, lookAt_);
    return false;
  }
  glm::vec2 screen = in_->screenSize();
  glm::vec2 next = lookAt_ + move;
  if (next.x < 20 || next.y < 20 || next.x > screen.x - 20 || next.y > screen.y - 20) {
    in_->InjectFingerUp(lookFinger_, lookAt_);  // out of room: lift and start again
    lookFinger_ = -1;
    return false;
  }
  lookAt_ = next;
  in_->InjectFingerMove(lookFinger_, lookAt_);
  return false;
}

void BotHands::Hold(const char* control) {
  if (pressed_ == control) return;
  Release();
  auto* o = engine::ui::FindControl(*rt_->activeScene(), control);
  if (!o || !o->activeInHierarchy()) return;
  glm::vec2 c = o->GetComponent<engine::ui::RectWidget>()->ScreenRect().center();
  pressFinger_ = kPressFinger;
  pressed_ = control;
  pressAt_ = c;
  in_->InjectFingerDown(pressFinger_, c);
}

void BotHands::Release() {
  tapping_ = false;
  if (pressFinger_ >= 0) in_->InjectFingerUp(pressFinger_, pressAt_);
  pressFinger_ = -1;
  pressed_.clear();
}

bool BotHands::Tap(const char* control) {
  if (tapping_) {
    Release();
    tapping_ = false;
    return true;
  }
  Hold(control);
  tapping_ = pressFinger_ >= 0;
  return false;
}

bool BotHands::SteerTo(glm::vec3 dest, float radius, float lookHeight) {
  auto* digger = game::PlayerDigger::instance;
  if (!digger) return false;
  glm::vec3 body = digger->transform()->position();
  glm::vec2 flat{dest.x - body.x, dest.z - body.z};
  if (glm::length(flat) <= radius) {
    Stop();
    return true;
  }
  // Look ahead level with the eyes, a little down; walk only while facing the way.
  glm::vec3 ahead{body.x + flat.x * 4, lookHeight, body.z + flat.y * 4};
  bool facing = Aim(ahead, 6.f);
  Key(engine::input::Key::W, facing);
  return false;
}

bool BotHands::WalkTo(glm::vec3 dest, float radius) {
  auto* digger = game::PlayerDigger::instance;
  if (!digger) return false;
  glm::vec3 body = digger->transform()->position();
  if (glm::length(glm::vec2(dest.x - body.x, dest.z - body.z)) <= radius) {
    Stop();
    way_.clear();
    return true;
  }
  double now = rt_->time.time;
  // The way again when the place changes, and now and then (a door may have opened).
  if (glm::distance(dest, wayTo_) > 0.05f || now - wayAt_ > (route_ == Route::Kind::Shut ? 0.5 : 3.0) || way_.empty()) {
    Route r = FindRoute(body, dest, BodyRadius(), 1.f);
    route_ = r.kind;
    way_ = r.corners;
    wayTo_ = dest;
    wayAt_ = now;
  }
  switch (route_) {
    case Route::Kind::Shut:  // a closed door on the way: wait for it where one stands
      Stop();
      return false;
    case Route::Kind::Straight:
      return SteerTo(dest, radius, 1.5f);
    case Route::Kind::Via:  // onto the mesh's way first, and the rest from there
      if (SteerTo(way_.front(), 0.2f, 1.5f)) way_.clear();
      return false;
    case Route::Kind::Mesh:
      break;
  }
  while (way_.size() > 1 && glm::length(glm::vec2(way_.front().x - body.x, way_.front().z - body.z)) < 0.25f)
    way_.erase(way_.begin());
  // The last leg goes to the place itself, off the mesh if need be.
  glm::vec3 next = way_.size() <= 1 ? dest : way_.front();
  return SteerTo(next, way_.size() <= 1 ? radius : 0.2f, 1.5f) && way_.size() <= 1;
}

}  // namespace app
