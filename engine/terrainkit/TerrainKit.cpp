/*
 * Connects the digging field to the scene. Edits reach the field at once through Modify, or wait
 * in its buffer until LateUpdate; both then call Refresh, which remeshes the dirty chunks and
 * passes each changed mesh to Show. Show creates, fills or hides that chunk's child object, so
 * drawing and collision use the same triangles.
 */
#include "engine/terrainkit/TerrainKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SaveStatus.h"
#include "engine/core/Scene.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"

#include "engine/core/LinkTarget.h"

#include <algorithm>

UC_LINK_TARGET(engine::terrainkit::TerrainKit)

namespace engine::terrainkit {

// Lets edits and Refresh work before OnCreate. The settings are read only here, so changing them
// later has no effect on this field. meshes_ points at the field's grid, so the field must exist
// first and outlive it.
void TerrainKit::Ensure() {
  if (field_) return;
  field_ = std::make_unique<terrain::TerrainField>(settings);
  meshes_ = std::make_unique<terrain::TerrainMeshes>(*field_);
}

void TerrainKit::OnCreate() {
  Ensure();
  if (!persistDir.empty()) {
    LoadSaved();
    MoveOldFilesIn();
  }
  // A new field marks every chunk the ground surface crosses as dirty: this meshes them.
  Refresh();
}

void TerrainKit::Show(terrain::ChunkCoord c, const terrain::ChunkMesh& m) {
  int index = field_->Grid().ChunkIndex(c);
  GameObject* obj = nullptr;
  // The handle may no longer resolve to an object; obj is then null and a new object replaces the
  // entry below.
  if (auto it = chunks_.find(index); it != chunks_.end()) obj = runtime().Resolve(it->second);
  if (m.Empty()) {
    // An emptied chunk is hidden rather than destroyed, so its object is reused if triangles
    // return. It still counts in chunkObjects().
    if (obj) {
      obj->GetComponent<physics::MeshCollider>()->Clear();
      obj->SetActive(false);
    }
    return;
  }
  if (!obj) {
    obj = gameObject()->scene()->CreateObject("Chunk " + std::to_string(c.x) + "," + std::to_string(c.y) + "," +
                                                  std::to_string(c.z),
                                              gameObject());
    // Tag, layer and material are copied when the object is made; changing them on the kit later
    // affects only objects created afterwards.
    obj->tag = tag;
    obj->layer = layer;
    auto* mr = obj->AddComponent<render::MeshRenderer>();
    mr->mesh = std::make_shared<render::Mesh>();
    mr->material = material;
    obj->AddComponent<physics::MeshCollider>();
    chunks_[index] = obj->handle();
  }
  obj->SetActive(true);
  // Chunk meshes are in world coordinates; the chunk objects sit at the world origin.
  obj->transform().SetPosition(glm::vec3(0.f));
  auto* mr = obj->GetComponent<render::MeshRenderer>();
  render::Mesh& mesh = *mr->mesh;
  mesh.positions = m.positions;
  mesh.normals = m.normals;
  mesh.indices = m.indices;
  // Textures are mapped in world space (the material's _UVScale); the renderer still wants a
  // uv per vertex.
  mesh.uvs.assign(m.positions.size(), glm::vec2(0.f));
  mesh.colors.resize(m.materials.size());
  for (size_t v = 0; v < m.materials.size(); ++v) {
    glm::vec4 col(0.f);
    // Weights are bytes with 255 as full: 204 and 51 in the first two slots mix those colours 0.8
    // to 0.2, so red is 0.55 * 0.8 + 0.62 * 0.2 = 0.564.
    for (int t = 0; t < 8; ++t) col += palette[t] * (m.materials[v].w[t] / 255.f);
    mesh.colors[v] = col;
  }
  mesh.MarkDirty();
  obj->GetComponent<physics::MeshCollider>()->SetMesh(m.positions, m.indices);
}

void TerrainKit::Refresh() {
  Ensure();
  meshes_->Update(*field_);
  for (terrain::ChunkCoord c : meshes_->TakeChangedChunks()) Show(c, meshes_->Mesh(c));
}

void TerrainKit::LateUpdate() {
  if (!field_ || field_->PendingEdits() == 0) return;
  editCount_ += field_->ApplyBuffered();
  Refresh();
}

void TerrainKit::Modify(glm::vec3 p, int brush, int action, int tex, float opacity, float size, float sh, bool ud,
                        bool target) {
  Ensure();
  field_->Modify(p, brush, action, tex, opacity, size, sh, ud, target);
  ++editCount_;
  Refresh();
}

// Only queues the edit: meshes and editCount_ stay as they are until LateUpdate applies it.
void TerrainKit::ModifyBuffered(glm::vec3 p, int brush, int action, int tex, float opacity, float size, float sh,
                                bool ud, bool target, std::function<void()> onDone) {
  Ensure();
  field_->ModifyBuffered(p, brush, action, tex, opacity, size, sh, ud, target, std::move(onDone));
}

}  // namespace engine::terrainkit
