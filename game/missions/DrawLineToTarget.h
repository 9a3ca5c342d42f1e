#pragma once
// The guide line on the ground: a two-point line from the player to where the player should go.
// The far end stays at the fixed world height `offset` over the target's ground spot, whatever
// the target's own height, so the line reads as drawn on the floor. Points are refreshed every
// late step (after movement) while both ends are known; Show and Clear switch the line's object,
// so whoever guides the player never leaves a stale line on screen. The scene owns every
// pointer here; none of them is owned by the component.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"

namespace game {

class DrawLineToTarget : public engine::Component {
 public:
  engine::Transform* player = nullptr;         // scene
  engine::Transform* target = nullptr;
  engine::render::LineRenderer* line = nullptr;  // scene
  float offset = 1;

  void SetTarget(engine::Transform* t) { target = t; }
  // Shows or hides the line's object; shown, the line is brought up to date at once.
  void Show(bool on);
  // No target any more, and the line hidden.
  void Clear();

  void Start() override;
  void LateUpdate() override;

 private:
  void Refresh();
};

}  // namespace game
