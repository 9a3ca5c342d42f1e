#pragma once
// The tutorial's helpers built by the real builder into a bare scene: a 1280x720 canvas, a main
// camera at the origin looking along +Z, a player, and any props the data's spots name. The
// engine systems run (tweens included); frames are a fixed 1/60 s.
#include "app/lib/EngineSystems.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "scenes/SceneData.h"
#include "scenes/TutorialBuilder.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace testing_support {

class TutorialTestScene {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit TutorialTestScene(const nlohmann::json& data) {
    rt.RegisterScene("tutorial", [this, data](engine::Scene& s) {
      canvas = s.CreateObject("Canvas");
      canvas->AddComponent<engine::ui::Canvas>();
      camera = s.CreateObject("Camera")->AddComponent<engine::render::Camera>();
      player = &s.CreateObject("Player")->transform();
      auto* machine = s.CreateObject("Canteen/VendingMachine");
      machine->transform().SetLocalPosition({26.45f, 0.f, 0.8f});
      machine->transform().SetEulerAngles({0.f, -90.f, 0.f});
      parts = scenes::BuildTutorial(s, canvas, player, data);
    });
    rt.LoadScene("tutorial");
    Step();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.Frame(kFrame);
  }

  engine::Runtime rt;
  std::unique_ptr<app::EngineSystems> systems = std::make_unique<app::EngineSystems>(rt);
  engine::GameObject* canvas = nullptr;
  engine::render::Camera* camera = nullptr;
  engine::Transform* player = nullptr;
  scenes::TutorialParts parts;
};

}  // namespace testing_support
