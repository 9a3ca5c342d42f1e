#pragma once
// The tutorial's helpers in the gameplay scene, built from assets/data/tutorial.json: the
// hovering 3D arrow, the guide line on the floor, the screen-edge pointer and the hint banners
// as HUD nodes under the canvas, the guided hints (TutControl) with their spots, and the catch
// popups with the red flash (TungTungUI). Everything starts hidden. The builder wires only its
// own pieces; the bindings that call the hints (the sell and upgrade panels, the spots'
// interactions) are the scene's to set. Missing data falls back to built-in values; a missing
// canvas leaves the HUD parts out (logged); a missing spot is null and its hint shows only
// its banner.
#include "engine/core/Scene.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace game {
class DrawLineToTarget;
class TungTungUI;
class TutControl;
class UiTutPos;
}  // namespace game

namespace scenes {

struct TutorialParts {
  engine::GameObject* arrow = nullptr;     // 3D arrow marker that hovers over the place to go
  game::DrawLineToTarget* line = nullptr;  // the guide line on the floor
  game::UiTutPos* pointer = nullptr;       // the screen-edge pointer
  game::TutControl* tut = nullptr;
  game::TungTungUI* tungTung = nullptr;
};

// `player` is where the guide line starts (null: the line is built but never drawn).
TutorialParts BuildTutorial(engine::Scene& scene, engine::GameObject* canvas, engine::Transform* player,
                            const nlohmann::json& data);
TutorialParts BuildTutorial(engine::Scene& scene, engine::GameObject* canvas, engine::Transform* player);

// A flat translucent disc lying on the floor at `at` (its centre), hidden, without a collider.
engine::GameObject* MakeZoneMarker(engine::Scene& scene, const std::string& name, glm::vec3 at, float radius);

}  // namespace scenes
