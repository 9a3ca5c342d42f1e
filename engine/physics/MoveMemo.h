#pragma once
// What a character controller's last Move saw and gave, so that the same Move asked again from
// the same place — a player standing still asks one every frame — costs one broadphase look
// instead of its sweeps. The answer is kept only while everything that could block the capsule
// in the space the Move reached is as it was: the same colliders, built the same way, in the
// same poses. Every query of a Move stays inside that space, so an equal world there gives an
// equal answer, bit for bit.

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

class btCollisionObject;
class btBroadphaseInterface;
class btVector3;

namespace engine::physics {

class Collider;

class MoveMemo {
 public:
  // Everything besides the world that a Move's answer depends on.
  struct Ask {
    glm::vec3 start{0.f}, motion{0.f};
    bool grounded = false;
    std::array<float, 8> settings{};  // the capsule's and the controller's (its scale is in its build)
    uint32_t mask = 0;
    uint64_t build = 0;  // the capsule's own
    bool operator==(const Ask& o) const {
      return std::memcmp(&start, &o.start, sizeof(start)) == 0 && std::memcmp(&motion, &o.motion, sizeof(motion)) == 0 &&
             grounded == o.grounded && settings == o.settings && mask == o.mask && build == o.build;
    }
  };
  struct Answer {
    glm::vec3 end{0.f};
    bool grounded = false;
    unsigned flags = 0;
  };
  // Picks the objects that may block the capsule.
  using Blocks = std::function<bool(const btCollisionObject*)>;

  // The space a Move is reaching into grows to hold each box its queries look through.
  void BeginMove();
  void Reach(const btVector3& min, const btVector3& max);

  // After a Move: keeps its question, its answer and the world in the space it reached.
  void Keep(const Ask& ask, const Answer& answer, btBroadphaseInterface& broadphase, const Blocks& blocks);
  // The kept answer when the question is the same and the world in that space has not changed.
  const Answer* Find(const Ask& ask, btBroadphaseInterface& broadphase, const Blocks& blocks);
  void Forget() { valid_ = false; }

 private:
  struct Seen {
    const btCollisionObject* object;
    uint64_t build;
    std::array<float, 12> pose;  // basis rows, then origin
    bool operator==(const Seen& o) const;  // the pose bitwise: -0 and 0 may take a sweep down different paths
  };
  void Look(btBroadphaseInterface& broadphase, const Blocks& blocks, std::vector<Seen>& out) const;

  bool valid_ = false;
  Ask ask_;
  Answer answer_;
  glm::vec3 min_{0.f}, max_{0.f};            // the space the kept Move reached
  glm::vec3 reachMin_{0.f}, reachMax_{0.f};  // the one the Move under way reaches
  bool reaching_ = false;
  std::vector<Seen> seen_, now_;
};

}  // namespace engine::physics
