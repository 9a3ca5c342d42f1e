/*
 * Gathers the scene's solid, unmoving colliders into one world-space triangle list of the kind a
 * navigation bake takes. Each object is filtered first, then each of its colliders is posed as
 * physics would pose it and appended, its indices shifted past the vertices already there.
 */
#include "engine/nav/NavSceneGeometry.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine::nav {

namespace {

struct Pose {
  glm::vec3 position;
  glm::quat rotation;
  glm::vec3 scale;
  glm::vec3 center;
  // The centre is added before scaling, so it scales too: centre 1 at scale 2 moves the shape by
  // 2.
  glm::vec3 operator()(const glm::vec3& local) const {
    return position + rotation * ((local + center) * scale);
  }
};

// Where physics puts the collider's shape (Collider::WorldPose with the shape's scale).
Pose PoseOf(const physics::Collider& c) {
  const Transform& t = *c.transform();
  return {t.position(), t.rotation(), glm::abs(t.lossyScale()), c.center()};
}

// The layer is tested on the object alone, but a listed object shuts out its whole subtree, as the
// parents are walked up to the root.
bool Excluded(const GameObject* o, const NavGeometryFilter& f) {
  if ((f.excludeLayers & physics::LayerBit(o->layer)) != 0) return true;
  for (const GameObject* p = o; p; p = p->parent())
    if (std::find(f.excludeObjects.begin(), f.excludeObjects.end(), p) != f.excludeObjects.end())
      return true;
  return false;
}

// Bodies driven by physics would leave a stale hole or floor in the mesh; kinematic ones and
// disabled Rigidbodies count as fixed.
bool Moves(const GameObject& o) {
  auto* rb = o.GetComponent<physics::Rigidbody>();
  return rb && rb->enabled() && !rb->isKinematic();
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x + v.y + v.z); }

void AddMesh(NavGeometry& g, const physics::MeshCollider& mc) {
  const auto& pos = mc.positions();
  const auto& idx = mc.indices();
  if (idx.empty()) return;
  Pose pose = PoseOf(mc);
  // Taken before the vertices are added: with 8 already stored, this mesh's index 0 becomes 8.
  int base = static_cast<int>(g.vertices.size());
  for (const glm::vec3& p : pos) g.vertices.push_back(pose(p));
  for (uint32_t i : idx) g.indices.push_back(base + static_cast<int>(i));
  ++g.colliders;
}

void AddBox(NavGeometry& g, const physics::BoxCollider& bc) {
  glm::vec3 h = bc.size() * 0.5f;
  if (!Finite(h) || h.x < 0 || h.y < 0 || h.z < 0) return;  // physics leaves it out too
  Pose pose = PoseOf(bc);
  int base = static_cast<int>(g.vertices.size());
  // Bits choose the signs: corner 5 (binary 101) is +x, -y, +z.
  for (int i = 0; i < 8; ++i)
    g.vertices.push_back(pose({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z}));
  // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z; each face wound to face out.
  static constexpr int kTris[36] = {
      1, 3, 7, 1, 7, 5,  // +x
      0, 4, 6, 0, 6, 2,  // -x
      2, 6, 7, 2, 7, 3,  // +y
      0, 1, 5, 0, 5, 4,  // -y
      4, 5, 7, 4, 7, 6,  // +z
      0, 2, 3, 0, 3, 1,  // -z
  };
  for (int i : kTris) g.indices.push_back(base + i);
  ++g.colliders;
}

}  // namespace

NavGeometry CollectNavGeometry(const Scene& scene, const NavGeometryFilter& filter) {
  NavGeometry g;
  for (const auto& obj : scene.objects()) {
    const GameObject& o = *obj;
    if (o.destroyed() || !o.activeInHierarchy() || Excluded(&o, filter) || Moves(o)) continue;
    for (const auto& comp : o.components()) {
      auto* c = dynamic_cast<const physics::Collider*>(comp.get());
      // Triggers have no solid surface to stand on or be blocked by.
      if (!c || !c->enabled() || c->isTrigger()) continue;
      if (auto* mc = dynamic_cast<const physics::MeshCollider*>(c)) AddMesh(g, *mc);
      else if (auto* bc = dynamic_cast<const physics::BoxCollider*>(c)) AddBox(g, *bc);
    }
  }
  return g;
}

}  // namespace engine::nav
