#pragma once
// The ten ore kinds as small meshes made of primitives, each recognisable at a glance: a rubber
// duck, a boot, a lighter, soap, a teddy bear, a cup, a ring, a clock, a coin and a can. Meshes
// are made once per run and shared; each kind has its own colour.
#include "engine/render/Mesh.h"
#include "game/state/Types.h"

#include <glm/glm.hpp>

#include <memory>

namespace scenes {

std::shared_ptr<engine::render::Mesh> OreMesh(game::ObjectType kind);
glm::vec4 OreColor(game::ObjectType kind);

}  // namespace scenes
