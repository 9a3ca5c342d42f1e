#pragma once
// The data an animator controller is built from: plain records, one per JSON object, so the
// scene data can describe a character's or a tool's animation without code. Nothing here is
// checked; Controller::Build validates and logs what it has to drop or repair.
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine::anim {

enum class ParamType { Bool, Float, Int, Trigger };

struct ParamDesc {
  std::string name;
  ParamType type = ParamType::Bool;
  float defaultValue = 0;  // bools and triggers: non-zero is set; ints are rounded
};

// A named moment of a clip ("DigSignal", "HangGiving").
struct EventDesc {
  std::string name;
  float time = 0;  // seconds from the clip's start, within [0, length]
};

enum class TrackKind { Float, Vec3 };

struct TrackKey {
  float time = 0;
  glm::vec3 value{0.f};  // a float track uses x only
};

// Animated property: sampled each update, with linear blending between keys and the first or
// last key held outside them, and written through the setter bound under `target`.
struct TrackDesc {
  std::string target;
  TrackKind kind = TrackKind::Float;
  std::vector<TrackKey> keys;
};

struct ClipDesc {
  float length = 1;  // seconds
  bool loop = false;
  std::vector<EventDesc> events;
  std::vector<TrackDesc> tracks;
};

struct StateDesc {
  std::string name;
  ClipDesc clip;
  float speed = 1;
  std::string speedParameter;  // a float parameter multiplying `speed` ("Speed"); empty: none
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// If/IfNot test a bool or a trigger; Greater/Less a float or an int; Equals/NotEqual an int.
struct ConditionDesc {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

inline constexpr const char* kAnyState = "Any";

// All conditions must hold. With an exit time the transition waits until the state's
// normalized time reaches `exitTime` (on a looping clip, below 1: at that point of every
// loop); without one it is taken as soon as the conditions hold.
struct TransitionDesc {
  std::string from;  // a state name or kAnyState
  std::string to;
  std::vector<ConditionDesc> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
};

struct ControllerDesc {
  std::vector<ParamDesc> parameters;
  std::vector<StateDesc> states;
  std::vector<TransitionDesc> transitions;  // tried in this order; the first that holds wins
  std::string defaultState;                 // empty: the first state
};

}  // namespace engine::anim
