#pragma once
// The animator controller every character plays, read from the "controller" member of
// assets/data/characters.json (the engine's JSON form of a ControllerDesc), and the binding of
// its tracks to a character's pivots.
//
// Parameters (bools): "move" walk, "give" hand over, "push" push-ups, "sleep" lie on the back,
// "sit" sit at a table and eat, "inspect" stand with hands on hips looking about; the float
// "walkRate" (1 by default) scales the walk cycle, whose stride matches about 2.2 m/s at 1 for a
// 1.78 m person (set it to speed / 2.2 for walks from 1.5 to 3.5 m/s). "give"
// wins over every other flag while on; "move" over push, sit, sleep and inspect; a state goes
// back to Idle when its flag goes off. The Give clip (1.6 s, one-shot) fires "ShowGiveObj" at
// 0.3 s, "HangGiving" at 0.8 s with the arm fully out and "DoneGiving" at its very end; it is
// left only at its end, so "DoneGiving" fires once for every hand-over that starts, also when the
// game freezes it at the hang (speed 0) and turns "give" off before setting speed 1 again.
//
// Poses are in Body units of a 1.78 m person (Humanoid.h). Sit puts the hips above the root,
// 0.43 m up, with the feet about 0.45 m ahead: the root goes on the floor under the middle of
// the seat, facing the table, whose edge suits 0.25-0.35 m ahead. Sleep lays the body on its
// back on a mattress 0.6 m high, head towards the root's +Z: the root goes on the floor under
// the middle of the bed, facing the pillow. Push keeps the toes on the root and tips the body
// forward over them, the hands on the floor about 1.3 m ahead (leave that much room). Tracks
// are vec3s named after the pivots (Euler angles in degrees) and
// "<pivot>.position" (local position); every state writes every pivot it or another state
// moves, since states switch without blending.
//
// The controller is built once per asset folder and shared. A file without a usable controller
// is logged once and a built-in one stands in: it holds still but keeps the flags and the
// hand-over's events, so a hand-over never waits for an event that cannot come.
#include "engine/anim/Animator.h"
#include "engine/anim/Controller.h"
#include "engine/core/GameObject.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>

namespace scenes {

inline constexpr const char* kCharacterFlags[] = {"move", "give", "push", "sleep", "sit", "inspect"};
inline constexpr const char* kGiveEvents[] = {"ShowGiveObj", "HangGiving", "DoneGiving"};

// The shared controller for the current asset folder (built on first use).
std::shared_ptr<const engine::anim::Controller> CharacterController();
// Builds a controller from a "controller" member; an unusable one (not an object, no states,
// no Give state with its three events, malformed keys) is logged and the built-in one returned.
std::shared_ptr<const engine::anim::Controller> BuildCharacterController(const nlohmann::json& desc);
std::shared_ptr<const engine::anim::Controller> FallbackCharacterController();

// Binds each pivot (by its short name: "Hips", "ShoulderR") to the track of that name (local
// Euler angles) and to "<name>.position" (local position).
void BindCharacterPivots(engine::anim::Animator& animator, const std::map<std::string, engine::GameObject*>& pivots);

}  // namespace scenes
