/*
 * Each strike deepens a crack value held in the material until CallBreak records the wall as
 * broken, in the saved data and in memory. MakeBreak then swaps the whole wall for its pieces and
 * throws them, and chains DisableCol, which hides the object at the end.
 */
#include "game/underground/Breakable.h"

#include "engine/prefs/PrefStore.h"
#include "game/missions/MissionManager.h"
#include "game/state/Param.h"

namespace game {

bool Breakable::StoredBroken() const { return engine::Prefs().GetInt(ComposedKey("breaked", num), 0) == 1; }

// Loaded here too, so IsBroken gives the saved answer before Start runs.
void Breakable::OnCreate() { broke = StoredBroken(); }

void Breakable::Start() {
  for (auto* rb : rbs)
    if (rb) rb->SetKinematic(true);
  broke = StoredBroken();
  gameObject()->SetActive(!broke);
  if (col) col->SetEnabled(true);
}

void Breakable::Breaking() {
  if (broke) return;
  // Without a material the value is 1, so the first strike breaks the wall.
  float crack = breaking ? breaking->GetFloat("_OcclusionStrength", 0.f) + 0.2f : 1.f;
  if (breaking) breaking->SetFloat("_OcclusionStrength", crack);
  // Five steps of 0.2 in float arithmetic land a hair under 1.
  if (crack >= 1.f - 1e-5f) CallBreak();
}

void Breakable::CallBreak() {
  if (auto* m = MissionManager::instance) {
    if (num == 1) m->Check(missionType::break_wall);
    if (num == 2) m->Check(missionType::break_sec_wall);
  }
  engine::Prefs().SetInt(ComposedKey("breaked", num), 1);
  engine::Prefs().Flush();
  // Set before the spawner's Init runs, and it makes further strikes return early.
  broke = true;
  if (col) col->SetEnabled(false);
  StartRoutine(MakeBreak());
  if (auto* spawner = RandomObjectSpawner::Instance) spawner->Init();
}

engine::Routine Breakable::MakeBreak() {
  co_await engine::Seconds{0.5f};
  if (startObj) startObj->SetActive(false);
  if (breakObj) breakObj->SetActive(true);
  glm::vec3 centre = transform()->position();
  for (auto* rb : rbs) {
    if (!rb) continue;
    rb->SetKinematic(false);
    rb->AddExplosionForce(forceToBreak, centre, radiusToBreak, 0.f);
  }
  StartRoutine(DisableCol());
}

engine::Routine Breakable::DisableCol() {
  for (auto* rb : rbs) {
    if (!rb) continue;
    rb->SetMass(0.01f);
    rb->SetKinematic(false);
  }
  co_await engine::Seconds{2.f};
  gameObject()->SetActive(false);
}

}  // namespace game
