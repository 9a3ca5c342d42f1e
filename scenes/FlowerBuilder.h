#pragma once
// The flower and the water bottles of the gameplay scene, built from assets/data/flower.json:
// the low-poly sunflower in the canteen's pot with its world display (icons, timer, growth
// bar) and its interaction box, the harvest and speed-up popups as HUD nodes under the canvas,
// the bottle holder in the player's view, and the guard's bundle of takings.
//
// The builders make and wire only their own pieces; the links to the rest of the scene (the
// clock's IFlower, ads, analytics, the flow's claim) are left null in the parts they return,
// for the scene to set. Sound, the crosshair and money fall back to the scene's AudioControl,
// UIManager and CurrencyManager while their links are null. Missing data falls back to
// built-in values; a missing pot is logged and the flower stands at the fallback position.
#include "engine/core/Scene.h"

namespace game {
class Flower;
class FlowerPopups;
class WaterToGive;
class WaterToTake;
}  // namespace game

namespace scenes {

struct FlowerParts {
  game::Flower* flower = nullptr;
  game::FlowerPopups* popups = nullptr;
  engine::GameObject* panelSunFlower = nullptr;
};

// `camera` turns the world display to the player (null: it keeps its built rotation).
FlowerParts BuildFlower(engine::Scene& scene, engine::GameObject* canvas, engine::Transform* camera);

struct BottleParts {
  game::WaterToGive* give = nullptr;
  engine::GameObject* holder = nullptr;  // hidden until a payment
};

// The holder rides on `camera`, out of sight below it until Give raises it.
BottleParts BuildWaterBottles(engine::Scene& scene, engine::GameObject* camera);

// A bundle of bottles under `parent` (the guard's hand) that the player claims; hidden at first.
game::WaterToTake* BuildTakings(engine::Scene& scene, engine::GameObject* parent);

}  // namespace scenes
