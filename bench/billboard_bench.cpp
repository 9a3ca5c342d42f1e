// The billboards' viewability check, one frame's worth: both billboards of the gameplay scene
// measured against the player's camera and the cell block's physics (the frustum test of 25
// samples each, then the rays). `cached` 1 is the game's way, the rays' answers kept for 100 ms
// and the samples' turns staggered (the steady frame of a face in view); 0 casts every ray the
// verdict needs, as a face's first frame in view does. Goal: at most 10 us a frame for the two
// with the cache, in the worst place.
#include "bench/GameplayBench.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/player/CameraLook.h"
#include "services/billboards/Billboard.h"

#include <cmath>
#include <vector>

namespace {

using services::billboards::Billboard;

struct Stand {
  const char* name;
  glm::vec3 feet;
  const char* lookAt;  // the billboard faced
};
// In the cell facing the corridor's billboard through the bars; in the canteen facing its
// billboard (open view); in the corridor facing the canteen's billboard through the wall (every
// sample on screen, each ray blocked); in the cell facing the back wall (nothing on screen).
const Stand kStands[] = {{"cell, corridor board through the bars", {1.5f, 0.01f, 1.6f}, "billboardCorridor"},
                         {"canteen, its board in full view", {20.f, 0.01f, 3.8f}, "billboardCanteen"},
                         {"corridor, canteen board behind the wall", {11.f, 0.01f, -1.5f}, "billboardCanteen"},
                         {"cell, back wall", {1.5f, 0.01f, 1.6f}, ""}};

void BM_BillboardViewability(benchmark::State& state) {
  const Stand& stand = kStands[state.range(0)];
  state.SetLabel(stand.name);
  bench::WithGameplay(state, 0, [&](engine::Runtime& rt) {
    engine::Scene& scene = *rt.activeScene();
    std::vector<Billboard*> boards;
    for (auto& o : scene.objects())
      if (auto* b = o->GetComponent<Billboard>()) boards.push_back(b);
    auto* player = scene.Find("Player");
    auto* look = scene.FindObjectOfType<game::CameraLook>();
    if (boards.size() != 2 || !player || !look) {
      state.SkipWithError("the scene has no two billboards or no player");
      return;
    }
    player->GetComponent<engine::physics::CharacterController>()->Teleport(stand.feet);
    for (int i = 0; i < 10; ++i) rt.Frame(1.f / 60.f);
    glm::vec3 target = look->m_CameraTransform->position() + glm::vec3(0, 0, 1);
    for (Billboard* b : boards)
      if (b->placement == stand.lookAt) target = b->panel().centre;
    const glm::vec3 d = target - look->m_CameraTransform->position();
    look->targetHorizontalRot = look->currentHorizontalRot = glm::degrees(std::atan2(d.x, d.z));
    look->targetVerticalRot = look->currentVerticalRot = glm::degrees(std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z))));
    for (int i = 0; i < 3; ++i) rt.Frame(1.f / 60.f);

    const auto* world = engine::physics::PhysicsWorld::current();
    const bool cached = state.range(1) != 0;
    services::billboards::RayCache caches[2];
    long rays = 0, frames = 0;
    int viewable = 0;
    for (auto _ : state) {
      const auto view = services::billboards::View::Of(*engine::render::Camera::main);
      viewable = 0;
      for (size_t i = 0; i < boards.size(); ++i) {
        const auto s = services::billboards::Measure(boards[i]->panel(), view, world, boards[i]->occluders,
                                                     cached ? &caches[i] : nullptr);
        rays += s.rays;
        viewable += s.viewable;
      }
      ++frames;
    }
    state.counters["rays_per_frame"] = frames ? static_cast<double>(rays) / static_cast<double>(frames) : 0;
    state.counters["viewable"] = viewable;
  });
}
BENCHMARK(BM_BillboardViewability)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->ArgNames({"stand", "cached"})->Unit(benchmark::kMicrosecond);

}  // namespace
