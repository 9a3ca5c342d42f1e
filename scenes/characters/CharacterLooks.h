#pragma once
// The looks of the guard and the prisoners, read from assets/data/characters.json: "guard" is
// one look, "prisoners" a list of them. Each call reads the file again (it is small and read
// only while a scene is built). A missing file, entry or member falls back to the built-in
// look; a member of the wrong type or out of range is logged in one line per entry naming the
// members, and those members keep the built-in values (numbers out of range are clamped).
#include "scenes/characters/Humanoid.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace scenes {

CharacterLook GuardLook();
// The i-th prisoner's look; i wraps round the list (negative too).
CharacterLook PrisonerLook(int i);
int PrisonerLookCount();

// Reads one look over `fallback`; `what` names the entry in the log line.
CharacterLook ReadLook(const nlohmann::json& entry, const CharacterLook& fallback, const std::string& what);

const CharacterLook& BuiltInGuardLook();
const CharacterLook& BuiltInPrisonerLook();

}  // namespace scenes
