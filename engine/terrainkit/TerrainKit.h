#pragma once
// TerrainKit: the thin scene component over the digging kit. It owns the field and its meshes,
// gives every chunk that has a surface a child object with a mesh to draw and a collider of the
// same triangles, and keeps both in step with every edit: a synchronous Modify updates them at
// once, buffered edits are applied in LateUpdate (after every Update of the frame) and their
// chunks follow in the same frame. Persistence goes to `persistDir`; it loads once when created.
// The chunk objects are its children: they carry `tag` and `layer` for the rays that dig.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/terrain/Terrain.h"

#include <filesystem>
#include <map>
#include <memory>

namespace engine::terrainkit {

class TerrainKit : public Component {
 public:
  terrain::TerrainSettings settings;
  std::filesystem::path persistDir;  // empty: nothing is loaded or saved
  std::string tag = "Beach";
  int layer = 0;
  Material* material = nullptr;  // drawn with it; vertex colours carry the texture blend
  // Colour of each texture index (0..7), blended per vertex by the material weights.
  glm::vec4 palette[8] = {{0.55f, 0.40f, 0.27f, 1}, {0.62f, 0.45f, 0.33f, 1}, {0.45f, 0.43f, 0.40f, 1},
                          {0.40f, 0.38f, 0.36f, 1}, {0.32f, 0.31f, 0.30f, 1}, {0.50f, 0.36f, 0.22f, 1},
                          {0.58f, 0.50f, 0.38f, 1}, {0.50f, 0.50f, 0.50f, 1}};

  void OnCreate() override;
  void LateUpdate() override;

  // The kit's operations, in the argument order the game's tools use.
  void Modify(glm::vec3 position, int brush, int action, int textureIndex, float opacity, float size,
              float stalagmiteHeight = 8, bool upsideDown = false, bool opacityIsTarget = false);
  void ModifyBuffered(glm::vec3 position, int brush, int action, int textureIndex, float opacity, float size,
                      float stalagmiteHeight = 8, bool upsideDown = false, bool opacityIsTarget = false,
                      std::function<void()> onDone = {});
  bool PersistAll();
  bool DeletePersisted();

  terrain::TerrainField& field() { return *field_; }
  // Edits applied so far (synchronous ones, and buffered ones once LateUpdate applied them):
  // whoever keeps things on the ground compares it to know the ground changed.
  uint64_t editCount() const { return editCount_; }
  size_t chunkObjects() const { return chunks_.size(); }
  // Brings meshes and colliders up to date with the field now.
  void Refresh();

 private:
  void Ensure();
  void Show(terrain::ChunkCoord c, const terrain::ChunkMesh& m);

  std::unique_ptr<terrain::TerrainField> field_;
  std::unique_ptr<terrain::TerrainMeshes> meshes_;
  std::map<int, ObjectHandle> chunks_;  // chunk index -> its object
  uint64_t editCount_ = 0;
};

}  // namespace engine::terrainkit
