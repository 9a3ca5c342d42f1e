#pragma once
// What the player bot can do with its hands: the same inputs a person has. A finger dragged on
// the free screen turns the view, fingers on the HUD's controls press, hold and tap them, the
// desktop keys walk. Walking to a far place follows the turns a person would take (the way the
// prisoners' navigation mesh knows through the doors, see FindRoute); in the crawl space it
// steers straight.
// Nothing here calls game code to act: it only reads where things are.
#include "app/lib/BotLookup.h"
#include "app/lib/BotMap.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace app {

class BotHands {
 public:
  // Once per frame before anything else.
  void Begin(engine::Runtime& rt, engine::input::Input& input) {
    rt_ = &rt;
    in_ = &input;
  }

  // Drags until the view points at `target` (degrees of tolerance); true once it does.
  bool Aim(glm::vec3 target, float tolerance = 1.5f);
  // A finger held on a HUD control (pressed once, held until Release).
  void Hold(const char* control);
  void Release();
  // A finger down on a control this frame and up the next; true on the frame it lifts.
  bool Tap(const char* control);
  bool tapping() const { return tapping_; }
  void Key(engine::input::Key k, bool down);
  // Walks toward `dest` along the way through the cell block; true once within `radius`.
  bool WalkTo(glm::vec3 dest, float radius = 0.3f);
  // Straight toward a point (the crawl space is off the walkways); true once within `radius`.
  bool SteerTo(glm::vec3 dest, float radius, float lookHeight);
  void Stop() { Key(engine::input::Key::W, false); }
  void ReleaseAll();
  const std::string& held() const { return pressed_; }

 private:
  engine::Runtime* rt_ = nullptr;
  BotLookup find_;
  engine::input::Input* in_ = nullptr;
  int lookFinger_ = -1;
  glm::vec2 lookAt_{0.f};
  glm::vec2 lookDownAt_{0.f};
  double lookDownTime_ = -1;
  int pressFinger_ = -1;
  glm::vec2 pressAt_{0.f};
  std::string pressed_;
  std::vector<engine::input::Key> keys_;
  bool tapping_ = false;
  std::string tapControl_;
  // The way being walked.
  std::vector<glm::vec3> way_;
  glm::vec3 wayTo_{1e9f};
  double wayAt_ = -1;
  Route::Kind route_ = Route::Kind::Mesh;
};

}  // namespace app
