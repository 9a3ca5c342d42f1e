#pragma once
// Where things are, for the player bot, read from the built scene: the cell's volume, the hole in
// the cell wall and the crawl space behind it (the breakable walls), the boxes where a trader
// comes to the bars, the props' colliders and the navigation mesh. The pieces are found once;
// where they stand is read at every question, so a prop that moves (the box) is followed. The bot keeps no
// place of the world in its code, so a prop moved in the data moves its spots with it; only
// sizes of the player's own body (eye height, width) are taken as they are, from his capsule
// and camera.
//
// A stand is a spot on the walkable floor from which the eye sees a point of a thing within
// reach: on the mesh, clear of every solid collider for the body's width, inside a given box
// (the cell) and out of others (a box's sliding way, the traders' spots), with the thing the
// first that the interaction ray meets. The one the shortest walk away is chosen; when there is
// none, one a little beyond the reach or with the body's edge over a box to keep out of.
#include "engine/core/Scene.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

namespace game {
class Breakable;
class InteractObjs;
class Interactable;
}  // namespace game

namespace app {

// An upright box in world space; the bot's tests on it are on the floor plane (x and z).
struct Box {
  glm::vec3 lo{0.f};
  glm::vec3 hi{0.f};
  bool Holds(glm::vec3 p, float margin = 0) const {
    return p.x > lo.x - margin && p.x < hi.x + margin && p.z > lo.z - margin && p.z < hi.z + margin;
  }
  glm::vec3 centre() const { return (lo + hi) * 0.5f; }
  Box Moved(glm::vec3 by) const { return {lo + by, hi + by}; }
};

// The world box around the object's box collider, enabled or not (a prop a lesson switched off
// still stands where it does); nullopt when it has none.
std::optional<Box> BoxOf(const engine::GameObject* o);
// Where to point at a usable thing: the middle of the collider the interaction ray hits.
glm::vec3 AimPoint(const game::Interactable* thing);
// Whether a body of `radius` walks straight from `from` to `to` (feet) without meeting anything
// solid, as the colliders stand now. The navigation mesh is baked once with every prop in place;
// a prop a lesson switched off leaves a way the mesh does not know.
bool ClearWay(glm::vec3 from, glm::vec3 to, float radius);

// How the body walks from `from` to `to`: along the navigation mesh (a way that ends within
// `nearEnough` of the place counts, the last steps go off the mesh); else straight, when nothing
// stands in between now; else straight to where the mesh's way back from the place ends, and on
// along the mesh from there. When none of these goes, a door on the way is shut. Without a mesh
// to ask, straight.
struct Route {
  enum class Kind { Mesh, Straight, Via, Shut };
  Kind kind = Kind::Shut;
  std::vector<glm::vec3> corners;  // Mesh: start, turns, end; Straight: the place; Via: where to go first
  float length = 0;
};
Route FindRoute(glm::vec3 from, glm::vec3 to, float radius, float nearEnough);

struct StandFor {
  glm::vec3 at{0.f};
  const engine::GameObject* thing = nullptr;  // the first thing the ray must meet; null: nothing in the way
  std::optional<Box> within;                 // stand only inside it
  std::vector<Box> avoid;                    // keep the body out of these
  float reach = 1.5f;                        // the farthest a stand may be from `at`, on the floor
};

class BotMap {
 public:
  // Finds the scene's pieces (once per scene); false, with `error` saying what is missing, when
  // it lacks one. Where they are is read afresh at every question.
  bool Read(engine::Scene& scene, std::string& error);

  Box cell() const;
  // The cell's walkable floor nearest its middle.
  glm::vec3 cellMiddle() const;
  // From the cell through the hole in its back wall, on the floor plane.
  glm::vec3 crawlDir() const;
  game::Breakable* wall(int num) const;
  // How far past the plane of the cell's breakable wall a point is, along crawlDir.
  float PastWall(glm::vec3 p) const;
  // A point on the line from the cell through the hole, `along` past the wall, at `height`.
  glm::vec3 OnCrawlLine(float along, float height) const;
  // In the passage through the wall, where the body crouches.
  bool InTunnel(glm::vec3 p) const;
  // The boxes where standing calls a trader to the bars (of the traders present).
  std::vector<Box> traderSpots() const;
  float eyeHeight() const;
  float bodyRadius() const;

  // The best stand for `f` from `feet`, the `nth` best when the best ones did not do; nullopt
  // when none is within reach, with `shut` set when there are some but a door shuts the way.
  std::optional<glm::vec3> Stand(const StandFor& f, glm::vec3 feet, int nth = 0, bool* shut = nullptr) const;
  // Whether the body standing at `feet` is a stand for `f` already (the mesh is not asked).
  bool IsStand(const StandFor& f, glm::vec3 feet) const;

 private:
  // What standing at `feet` lacks, as a cost to add to the walk there (0: a stand as asked);
  // nullopt when it will not do at all.
  std::optional<float> Cost(const StandFor& f, glm::vec3 feet) const;
  bool Sees(const StandFor& f, glm::vec3 feet) const;
  bool Clear(glm::vec3 feet) const;

  engine::Scene* scene_ = nullptr;
  engine::GameObject* inside_ = nullptr;
  engine::GameObject* tunnel_ = nullptr;
  std::vector<game::Breakable*> walls_;
  std::vector<engine::GameObject*> traders_;
  engine::GameObject* body_ = nullptr;
  float bodyRadius_ = 0;
  engine::Transform* eye_ = nullptr;
  const game::InteractObjs* ray_ = nullptr;
};

}  // namespace app
