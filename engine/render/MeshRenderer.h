#pragma once
// Draws a shared mesh with one material at its object's world transform, while enabled and the
// object is active in the hierarchy. The mesh is shared (several renderers may draw one); the
// material is owned by the scene's assets and must outlive the renderer. No material: drawn in
// the renderer's fallback magenta so a missing assignment is visible.
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace engine::render {

class MeshRenderer : public Registered<MeshRenderer> {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> m, Material* mat) : mesh(std::move(m)), material(mat) {}
  std::shared_ptr<Mesh> mesh;
  Material* material = nullptr;
};

}  // namespace engine::render
