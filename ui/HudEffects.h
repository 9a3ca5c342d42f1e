#pragma once
// Small HUD and view helpers: world labels that face the camera, a background that covers any
// screen shape, and the camera's head bob.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

namespace game {

// Keeps a world label (a price, a name) turned to the camera, after everything else has moved.
class RotateText : public engine::Component {
 public:
  engine::Transform* cam = nullptr;  // the main camera's transform; set by the scene
  void LateUpdate() override {
    if (cam) transform()->SetRotation(cam->rotation());
  }
};

// Scales a 16:9 background so it always covers the screen: it grows on wider and on narrower
// screens, never shrinks.
class ScalerBG : public engine::Component {
 public:
  static float ScaleFor(float width, float height) {
    constexpr float k169 = 1.7777778f;
    if (height <= 0) return 1.f;
    float aspect = width / height;
    return aspect > k169 ? aspect / k169 : k169 / aspect;
  }
  void Start() override {
    glm::vec2 screen{1280.f, 720.f};
    if (auto* c = engine::ui::CanvasOf(*gameObject())) screen = c->screenSize;
    float s = ScaleFor(screen.x, screen.y);
    transform()->SetLocalScale({s, s, 1.f});
  }
};

// The head bob: the camera rides up and down on a sine while `speed` is above 0.
class CameraEffect : public engine::Component {
 public:
  float speed = 5;
  engine::Transform* playerCamera = nullptr;  // scene
  float bobTime = 10;
  float bobAmount = 0.1f;
  glm::vec3 initialCameraPosition{0.f};

  void Start() override {
    if (playerCamera) initialCameraPosition = playerCamera->localPosition();
  }
  void Update() override {
    if (!playerCamera || speed <= 0) return;
    glm::vec3 p = playerCamera->localPosition();
    p.y = initialCameraPosition.y + bobAmount * std::sin(static_cast<float>(time().time) * bobTime);
    playerCamera->SetLocalPosition(p);
  }
};

}  // namespace game
