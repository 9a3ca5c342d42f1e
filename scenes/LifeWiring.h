#pragma once
// Joins the pieces of the cell block's day to the flow director once they all exist: what the
// guard inspects, the busted screen and its buttons, the sell and buy buttons, the lunch
// banners, the ad layer, the navigation mesh and the people (PrisonLife.h).
#include "engine/core/Scene.h"

namespace scenes {

class Hud;

void WireLife(engine::Scene& scene, const Hud& hud, engine::GameObject* playerObj, engine::GameObject* canvas,
              engine::GameObject* camera);

}  // namespace scenes
