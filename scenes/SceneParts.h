#pragma once
// Small builders the scene code shares: a lit material kept by the scene's SceneAssets, an
// object that shows one mesh, and the bounds of what an object shows.
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

#include <string>

namespace scenes {

engine::Material* NewMaterial(engine::Scene& scene, const std::string& texture, glm::vec4 color, float uvScale);
// The box around every mesh an object and its children show, in the space `toSpace` maps world
// points into (identity: world). False when nothing shows a mesh.
bool MeshBounds(engine::GameObject& o, const glm::mat4& toSpace, glm::vec3& lo, glm::vec3& hi);

engine::GameObject* MeshObject(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                               engine::render::Mesh mesh, engine::Material* material);

}  // namespace scenes
