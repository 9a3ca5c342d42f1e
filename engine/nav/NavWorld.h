#pragma once
// The scene's navigation: its baked mesh and the crowd that moves every NavAgent on it. The
// scene builder creates one, adds it to the Runtime (AddSystem) and bakes it from the static
// geometry; while it exists NavWorld::current() reaches it and agents join it by themselves.
// It steps the crowd in the frame's tween step, on scaled time: after every Update (where
// destinations are set) and before LateUpdate (where cameras follow).
#include "engine/core/Runtime.h"
#include "engine/nav/NavMesh.h"

#include <memory>
#include <span>
#include <vector>

class dtCrowd;

namespace engine::nav {

class NavAgent;

struct NavWorldSettings {
  int maxAgents = 64;
  float maxAgentRadius = 1.f;  // agents wider than this see their neighbours late
};

class NavWorld final : public FrameSystem {
 public:
  explicit NavWorld(NavWorldSettings settings = {});
  ~NavWorld() override;
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  static NavWorld* current() { return current_; }

  // Bakes the mesh (see NavMesh::Bake) and puts the agents back on it, each heading for the
  // destination it had. Returns false, with no mesh, on bad input. Door states carry over
  // by index (see NavMesh).
  bool Bake(std::span<const glm::vec3> vertices, std::span<const int> indices,
            const NavBakeSettings& settings = {});
  const NavMesh& mesh() const { return mesh_; }
  NavMesh& mesh() { return mesh_; }

  // Opens or closes door `door` of the mesh (see NavMesh::SetDoorOpen) and sets the agents it
  // concerns on their new way at once: a walk whose path crosses a door that closes goes on
  // toward the nearest point it can still reach (pathStatus Partial, one warning), and a walk
  // left Partial heads for its destination again when a door opens. A door changed through
  // mesh() directly has the same effect at the next Step. False for an index not a door.
  bool SetDoorOpen(int door, bool open);
  bool IsDoorOpen(int door) const { return mesh_.IsDoorOpen(door); }
  int doorCount() const { return mesh_.doorCount(); }

  // Moves every agent by `dt` seconds; OnPhase calls it in the tween step.
  void Step(float dt);
  void OnPhase(FramePhase p, Runtime& rt) override;

  int agentCount() const { return static_cast<int>(agents_.size()); }

 private:
  friend class NavAgent;
  // Called by NavAgent: join or leave the crowd; false when the agent can't be placed.
  bool Join(NavAgent* a);
  void Leave(NavAgent* a);
  dtCrowd* crowd() const { return crowd_.get(); }
  void ResetCrowd();
  void DoorsChanged();

  struct CrowdDeleter {
    void operator()(dtCrowd* c) const;
  };
  static inline NavWorld* current_ = nullptr;
  NavWorld* previous_;
  NavWorldSettings settings_;
  NavMesh mesh_;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
  std::vector<NavAgent*> agents_;  // joined ones
  unsigned doorsSeen_ = 0;         // the mesh's doorVersion() last acted on
};

}  // namespace engine::nav
