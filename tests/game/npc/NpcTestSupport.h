#pragma once
// Shared pieces of the guard, prisoner and lunch scene tests.
#include "game/flow/FlowManager.h"
#include "game/npc/Guard.h"
#include "game/npc/Prisoner.h"
#include "harness/SceneHarness.h"

#include <string>

namespace npctest {

inline game::Guard& GuardOf(testing_support::SceneHarness& h) { return *dynamic_cast<game::Guard*>(h.flow().guard.get()); }

inline game::Prisoner* PrisonerNamed(testing_support::SceneHarness& h, const std::string& name) {
  for (auto* goer : h.flow().prisoners)
    if (auto* p = dynamic_cast<game::Prisoner*>(goer); p && p->gameObject()->name == name) return p;
  return nullptr;
}

// Far enough in the chain that the guard keeps his countdowns and closes doors.
inline void LateInChain(engine::PrefStore& p) { p.SetInt("IndexMission", 14); }

}  // namespace npctest
