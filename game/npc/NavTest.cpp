/*
 * Starts a walk by handing the agent the destination's position as it is on enabling; if both are
 * missing, the log names the agent.
 */
#include "game/npc/NavTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"

namespace game {

void NavTest::OnEnable() {
  auto* agent = gameObject()->GetComponent<engine::nav::NavAgent>();
  if (!agent || !destination) {
    engine::log::Error("NavTest on '{}': {}", gameObject()->name, agent ? "no destination" : "no navigation agent");
    return;
  }
  agent->SetDestination(destination->position());
}

}  // namespace game
