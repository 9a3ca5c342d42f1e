#pragma once
// The tools in the player's hand: the pen (BreakBehaviour), the shovel (ShovelBehavior) and the
// drill (DrillBehaviour). Each drives a strike animation: a press hands it the strike to make and
// starts the animation ("Active", at "Speed"); the animation's impact event (DigSignal) makes the
// pending strike, its end event (EndDig) lets it rest. Only the latest press before an impact
// counts. The pen and the shovel also have levels (models, sizes, speeds, strengths) from data,
// the level in use kept under "break_tool" / "shovel_tool".
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

struct DataTools {
  engine::GameObject* model = nullptr;
  engine::GameObject* parObj = nullptr;
  float size = 0.7f;
  float speed = 1;
  float opacity = 1;
};

class ToolBehaviour : public engine::Component {
 public:
  float opacity = 1;
  float size = 0.7f;
  float speed = 1;
  int indexDig = 2;
  engine::anim::Animator* anim = nullptr;  // the strike animation
  std::function<void()> action;            // the pending strike
  std::vector<DataTools> tools;
  engine::GameObject* curToolObj = nullptr;
  engine::GameObject* curParObj = nullptr;
  int curIndexTool = 0;
  engine::Transform* parTools = nullptr;  // the holder's place in view

  float Opacity() const { return opacity; }
  float Size() const { return size; }

  void Start() override;
  void Dig();
  void DigSignal();
  void EndDig();
  void UpdateTool(int index);

 protected:
  void Strike(std::function<void()> act) {
    action = std::move(act);
    Dig();
  }
  virtual const char* LevelKey() const { return nullptr; }
};

class BreakBehaviour : public ToolBehaviour {
 public:
  BreakBehaviour() { speed = 1; }
  void OnBreakButtonClicked(std::function<void()> act) { Strike(std::move(act)); }

 protected:
  const char* LevelKey() const override { return "break_tool"; }
};

class ShovelBehavior : public ToolBehaviour {
 public:
  void OnDigButtonClicked(std::function<void()> act) { Strike(std::move(act)); }
  void GetToolProperties();
  void UpdateShovelSpeed(float n);

 protected:
  const char* LevelKey() const override { return "shovel_tool"; }
};

class DrillBehaviour : public ToolBehaviour {
 public:
  void OnDigButtonClicked(std::function<void()> act) { Strike(std::move(act)); }
};

// The strike animation every tool uses: idle, then a swing of `length` seconds whose impact is
// at `impact` (fraction of the swing); "Speed" scales it. `swing` turns the tool's holder.
std::shared_ptr<const engine::anim::Controller> StrikeController(float length = 0.6f, float impact = 0.55f);
// Puts the animator on `holder` with the strike controller and wires its events to `tool`.
engine::anim::Animator* AttachStrike(engine::GameObject& holder, ToolBehaviour& tool);

}  // namespace game
