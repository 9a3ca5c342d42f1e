/*
 * Holds the level data and swing timing shared by the tools. UpdateTool copies a level's numbers
 * and model into the tool, Dig starts the swing, and two events in the clip call back: DigSignal
 * runs the waiting action at the impact, and EndDig lets the animator rest. AttachStrike must have
 * joined tool and animator before Dig has any effect, unless anim is set elsewhere.
 */
#include "game/player/ToolBehaviour.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/Param.h"

#include <algorithm>

namespace game {

void ToolBehaviour::Start() {
  if (const char* key = LevelKey()) UpdateTool(engine::Prefs().GetInt(key, 0));
}

void ToolBehaviour::Dig() {
  if (!anim) return;
  anim->SetFloat("Speed", speed);
  if (!anim->GetBool("Active")) anim->SetBool("Active", true);
}

void ToolBehaviour::DigSignal() {
  if (!action) return;
  // The action is moved out and cleared before the call, so it runs once per arming, and an action
  // that arms another one does not lose it.
  auto a = std::move(action);
  action = nullptr;
  a();
}

void ToolBehaviour::EndDig() {
  if (anim && anim->GetBool("Active")) anim->SetBool("Active", false);
}

// An index of -1 means the next level. With three levels and the last in hand, 2 becomes 3, which
// is out of range and falls back to 2.
void ToolBehaviour::UpdateTool(int index) {
  if (index == -1) index = curIndexTool + 1;
  if (tools.empty()) return;
  if (index < 0 || index >= static_cast<int>(tools.size())) {
    engine::log::Warn("tool level {} is beyond the {} levels of '{}'; using the last", index, tools.size(),
                      gameObject()->name);
    index = static_cast<int>(tools.size()) - 1;
  }
  curIndexTool = index;
  if (const char* key = LevelKey()) engine::Prefs().SetInt(key, index);
  const DataTools& t = tools[index];
  opacity = t.opacity;
  // The old model goes off before the new one comes on, so two levels sharing a model still end
  // with it visible.
  if (curToolObj) curToolObj->SetActive(false);
  curToolObj = t.model;
  curParObj = t.parObj ? t.parObj : curParObj;
  if (curToolObj) curToolObj->SetActive(true);
  size = t.size;
  speed = t.speed;
}

void ShovelBehavior::GetToolProperties() {
  auto& p = engine::Prefs();
  opacity = p.GetFloat(Param::shovelPower, opacity);
  size = p.GetFloat(Param::shovelSize, size);
  speed = p.GetFloat(Param::shovelSpeed, speed);
}

void ShovelBehavior::UpdateShovelSpeed(float n) {
  // Raises compound: a speed of 2 with n of 10 becomes 2.2, then 2.42.
  speed = speed + n / 100.f * speed;
  engine::Prefs().SetFloat(Param::shovelSpeed, speed);
}

// The impact is a fraction of the length and must lie between 0.35 and 1 to keep the keys in time
// order.
std::shared_ptr<const engine::anim::Controller> StrikeController(float length, float impact) {
  using namespace engine::anim;
  ControllerDesc d;
  d.parameters = {{"Active", ParamType::Bool, 0}, {"Speed", ParamType::Float, 1}};
  StateDesc idle{"Idle", ClipDesc{1.f, true, {}, {}}, 1.f, ""};
  ClipDesc swing;
  swing.length = length;
  swing.events = {{"DigSignal", length * impact}, {"EndDig", length}};
  // The holder lifts back, then strikes forward and down, then returns.
  swing.tracks = {{"swing", TrackKind::Vec3,
                   {{0.f, {0, 0, 0}}, {length * 0.35f, {-35, 0, 10}}, {length * impact, {40, 0, -5}}, {length, {0, 0, 0}}}}};
  StateDesc strike{"Strike", swing, 1.f, "Speed"};
  d.states = {idle, strike};
  d.transitions = {{"Idle", "Strike", {{"Active", ConditionMode::If, 0}}, false, 1.f},
                   {"Strike", "Idle", {}, true, 1.f}};
  d.defaultState = "Idle";
  return Controller::Build(d, "tool strike");
}

engine::anim::Animator* AttachStrike(engine::GameObject& holder, ToolBehaviour& tool) {
  // Built once and shared by all holders; the listeners keep a reference to the tool, which must
  // outlive them.
  static const auto controller = StrikeController();
  auto* a = holder.AddComponent<engine::anim::Animator>(controller);
  a->BindTransform("swing", &holder, engine::anim::TransformProperty::LocalEulerAngles);
  a->AddListener("DigSignal", [&tool] { tool.DigSignal(); });
  a->AddListener("EndDig", [&tool] { tool.EndDig(); });
  tool.anim = a;
  return a;
}

}  // namespace game
