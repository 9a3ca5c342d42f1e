#pragma once
// The people of the cell block, from assets/data/prisoners.json: the guard with his spots and
// the bundle of takings he hands over, the trading prisoners with their spots, their trigger
// volumes and the items of their tracks in hand, and the knock on the player's cell door.
// Everything is wired to the scene's FlowManager; the navigation mesh must be baked first.
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace game {
class Guard;
class Prisoner;
}  // namespace game

namespace scenes {

struct PrisonLife {
  game::Guard* guard = nullptr;
  std::vector<game::Prisoner*> prisoners;
};

PrisonLife BuildPrisonLife(engine::Scene& scene, const nlohmann::json& data, engine::GameObject* playerObj);

}  // namespace scenes
