#pragma once
// Small builders the scene code shares: a lit material kept by the scene's SceneAssets, and an
// object that shows one mesh.
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

#include <string>

namespace scenes {

engine::Material* NewMaterial(engine::Scene& scene, const std::string& texture, glm::vec4 color, float uvScale);
engine::GameObject* MeshObject(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                               engine::render::Mesh mesh, engine::Material* material);

}  // namespace scenes
