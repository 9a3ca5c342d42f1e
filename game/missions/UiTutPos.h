#pragma once
// The screen-edge pointer: while a world position is off screen, a HUD marker sits on the edge
// of the screen (less its margins) in the direction of that position, its arrow turned towards
// it; on screen the marker's visual is hidden. It works in the late step, after the camera has
// moved. The margin area is measured when the pointer is enabled and again whenever the screen
// size changes. The HUD draws in one overlay layer, so `uiCam`, `rootCanvas` and `isOverlay`
// are kept for the scene data but not needed to place the marker. Every pointer is the scene's.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/missions/PointerMath.h"

namespace game {

class UiTutPos : public engine::Component {
 public:
  engine::ui::RectWidget* rectParent = nullptr;  // scene: null means the whole canvas
  engine::ui::RectWidget* thisRect = nullptr;    // scene
  engine::ui::RectWidget* arrRect = nullptr;     // scene
  engine::GameObject* VisualObj = nullptr;       // scene
  float marginTop = 200;
  float marginBot = 200;
  float marginLeft = 30;
  float marginRight = 30;
  bool alwaysStickToBorderWhenFront = false;  // scene
  bool smooth = true;
  float smoothSpeed = 12;
  engine::render::Camera* cam = nullptr;
  engine::ui::Canvas* rootCanvas = nullptr;  // scene
  engine::render::Camera* uiCam = nullptr;   // scene
  bool isOverlay = false;                    // scene
  glm::vec3 pos{0.f};
  glm::vec2 center{0.f};
  int cachedW = 0, cachedH = 0;
  float left = 0, right = 0, bottom = 0, top = 0;

  void SetTarget(engine::Transform* trans);
  void Deactive();

  void OnEnable() override;
  void LateUpdate() override;

  // thisRect's centre relative to its anchor point in rectParent, in HUD pixels (y down).
  glm::vec2 AnchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 p);

 private:
  void Measure();
  glm::vec2 ScreenSize() const;
  engine::ui::Rect ParentRect() const;
  PointerArea Area() const { return {left, right, bottom, top}; }
};

}  // namespace game
