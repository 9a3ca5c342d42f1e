#pragma once
// The player's digging and everything about the tool in hand. Each press (or held frame) of the
// dig or break button casts the crosshair ray; on ground tagged "Beach" (dig) or a wall tagged
// "break" (break) it hands the tool a strike, and at the strike's impact the terrain is carved
// (energy spent, dirt in the toilet) or the wall takes a hit. It also hides the tool under the
// bed and takes it back (the first time, that finds the pen), picks up the shovel, and saves the
// underground objects and the carved ground whenever the game pauses, quits or this goes away.
// The bought drill, once taken in hand (ToggleDrill), digs in place of the shovel or pen until
// it is put away again, the break button takes the pen, or the tool goes under the bed.
// A tool left under the bed is under it again at the next start (a key of our own).
// One per gameplay scene: PlayerDigger::instance.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/terrainkit/TerrainKit.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Ui.h"
#include "game/Links.h"
#include "game/player/ToolBehaviour.h"
#include "game/state/Types.h"

#include <functional>

namespace game {

class Breakable;
class CameraLook;
class EnergyManager;
class HideBed;
class InteractObjs;
class MovementController;
class RandomObjectSpawner;
class ToiletDirt;
class UIManager;

class PlayerDigger : public engine::Component, public IToolHolder {
 public:
  static inline PlayerDigger* instance = nullptr;

  bool editAsynchronously = true;
  int brush = 0;
  int action = 0;
  float rayLength = 50;
  ToolType curTool = ToolType::hand;
  engine::physics::LayerMask digLayer = engine::physics::kAllLayers;
  int toolLayer = 7;
  engine::Link<EnergyManager> energyManager{this, "energyManager"};
  engine::terrainkit::TerrainKit* terrainKit = nullptr;  // scene
  InteractObjs* collector = nullptr;                   // scene
  engine::Link<UIManager> uiManager{this, "uiManager"};
  MovementController* player = nullptr;                // scene
  RandomObjectSpawner* spawner = nullptr;              // scene
  ShovelBehavior* shovel = nullptr;                    // scene
  BreakBehaviour* breakBehaviour = nullptr;            // scene
  DrillBehaviour* drill = nullptr;                     // scene: digs once bought and taken in hand
  Breakable* breakingObj = nullptr;
  bool isClaimedShovel = false;
  bool isClaimedPen = false;
  engine::Transform* parShovel = nullptr;     // scene: where the picked-up shovel sits in view
  engine::Transform* shovelCollect = nullptr;  // scene: the shovel lying in the world
  static constexpr const char* kToolHiddenKey = "uc.tool.hidden";  // 1: the tool is under the bed
  bool isHidingTool = false;
  ToiletDirt* toiletDirt = nullptr;           // scene
  engine::Transform* parCollect = nullptr;    // scene: where collected things fly
  engine::Transform* posReset = nullptr;      // scene: the tunnel entrance refilled after a bust
  engine::GameObject* toolsObj = nullptr;     // scene: parent of the tool models in view
  CameraLook* camLook = nullptr;              // scene
  HideBed* hideBed = nullptr;                 // scene
  engine::render::Camera* mainCam = nullptr;  // scene
  engine::ui::RectWidget* crosshairUI = nullptr;  // scene

  // Links.
  engine::Link<ISoundFx> sound{this, "sound"};
  engine::Link<IStrikeFx> strikeFx{this, "strikeFx", engine::LinkNeed::Optional};  // dust where a strike lands
  std::function<void()> claimedShovel;
  // The water-bottle payment toward a seller: (price, where the bottles fly, called at its end).
  std::function<void(int, engine::Transform*, std::function<void()>)> payBottles;
  engine::Link<IAds> ads{this, "ads"};
  // The treadmill run and the cups game: where the body stands and what it faces meanwhile.
  engine::Transform* posStandRunning = nullptr;  // scene
  engine::Transform* posLookRunning = nullptr;   // scene
  engine::Transform* posStandPlaying = nullptr;  // scene
  engine::Transform* posLookPlaying = nullptr;   // scene
  std::function<void(bool)> camEffect;           // the running sway of the view, on or off  // the game flow swaps the traders once the shovel is owned

  int strikes = 0;  // strikes that landed this run, for tools and the summary

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;
  void OnDisable() override { SaveAll("eee"); }
  void OnApplicationPause(bool paused) override {
    if (paused) SaveAll("e");
  }
  void OnApplicationQuit() override { SaveAll("eeee"); }

  void OnDigButtonClick();
  void OnBreakButtonClick();
  void SwitchTool(ToolType type);
  // The drill button: the bought drill in hand instead of the shovel (or pen), or back again.
  // Nothing happens before the pen is found, while the tools are under the bed, or when the
  // drill has not been bought ("drillUnlocked").
  void ToggleDrill();
  void HideTool(engine::Transform* parHide) override;
  void UnHideTool() override;
  const char* ToolName() const override { return isClaimedShovel ? "shovel" : "pen"; }
  void CollectPen();
  void CollectPenStart();
  void CollectShovel();
  void CollectShovelStart();
  void UpdateTool(bool isShovel);
  // Pays `price` in money; when it was paid the bottles fly to `pos` and `onBuy` runs at the
  // end of their flight. Short money shows the money alert and nothing else happens.
  void Buy(int price, engine::Transform* pos, std::function<void()> onBuy);
  void CollectThings(engine::Transform* trans, std::function<void()> onDone);
  void OnDie(engine::Transform* pos);
  // Tools away, the body walked onto the spot and turned to face it; and back to normal play.
  void OnRunning();
  void OffRunning();
  void OnPlaying();
  void OffPlaying();
  // A ball in the hand: the tools are put away meanwhile (the body keeps walking and looking).
  void OnBall();
  void OffBall();
  // Turns the view to a world point: the camera's pitch in 0.5 s, the body's yaw in 2 s; walking
  // and the free look are off until the body has turned.
  void RotateTo(glm::vec3 pos);
  engine::tween::TweenHandle killTween, killTween2;
  void FirstDig(std::function<void()> act);
  void OnDeleteButtonClick();

 private:
  std::optional<engine::physics::RaycastHit> CrosshairHit(engine::physics::QueryTriggers triggers) const;
  Breakable* WallUnderCrosshair() const;
  // Where a dig stroke at `hit` carves (see the .cpp: down a pit, under the feet).
  glm::vec3 ShaftPoint(glm::vec3 hit, float toolSize) const;
  static constexpr float kShaftDepth = 0.1f;  // a stroke this far below the feet digs down
  void Carve(glm::vec3 at, const ToolBehaviour& tool, bool async);
  void SetToolLayer(engine::GameObject* o, int layer);
  ToolType BaseTool() const { return isClaimedShovel ? ToolType::shovel : ToolType::pen; }
  void TweenHome(engine::Transform* t);
  void SaveAll(const char* failureLine);
  void TakePose(engine::Transform* stand, engine::Transform* look);
  void LeavePose();
};

}  // namespace game
