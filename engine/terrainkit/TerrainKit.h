#pragma once
// TerrainKit: the thin scene component over the digging kit. It owns the field and its meshes,
// gives every chunk that has a surface a child object with a mesh to draw and a collider of the
// same triangles, and keeps both in step with every edit: a synchronous Modify updates them at
// once, buffered edits are applied in LateUpdate (after every Update of the frame) and their
// chunks follow in the same frame. The chunk objects are its children: they carry `tag` and `layer`
// for the rays that dig.
//
// Saving: the carved chunks live in the current store (engine::Prefs()) as blobs "terrain/chunk_…",
// beside the keys "uc.terrain.edits" (edits ever applied to this ground) and "uc.terrain.digest"
// (SavedDigest of the chunks), so that one store transaction holds keys and ground together.
// PersistAll only stages the changed chunks in the store; the store's next Flush (Checkpoint in
// a game that defers) writes them with every other change. When created with a `persistDir`, the
// kit loads the stored chunks (a damaged one is set aside in the store with a warning and starts
// untouched) and moves chunk files of the older one-file-per-chunk format found in `persistDir`
// into the store in one transaction, removing the files only after it committed.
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
  std::filesystem::path persistDir;  // older chunk files; empty: nothing is loaded or saved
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
  static constexpr const char* kBlobPrefix = "terrain/";
  static constexpr const char* kEditsKey = "uc.terrain.edits";
  static constexpr const char* kDigestKey = "uc.terrain.digest";
  static constexpr const char* kFilesMovedKey = "uc.terrain.filesMovedIn";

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
  void LoadSaved();
  void MoveOldFilesIn();

  std::unique_ptr<terrain::TerrainField> field_;
  std::unique_ptr<terrain::TerrainMeshes> meshes_;
  std::map<int, ObjectHandle> chunks_;  // chunk index -> its object
  uint64_t editCount_ = 0;
  int savedEdits_ = 0;  // "uc.terrain.edits" as loaded
};

}  // namespace engine::terrainkit
