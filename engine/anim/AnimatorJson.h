#pragma once
// JSON form of the animator data (the scene loaders read it); the conversions live in
// AnimatorJson.cpp, so only that file compiles them.
// Member names are the struct fields'; a missing member keeps its default; enums are written
// as their names ("Bool", "Greater", "Vec3"); an unknown name is logged and read as the first. A
// key's value is a number for a float track and [x, y, z] for a vec3 track. Malformed JSON throws
// nlohmann's exceptions: the loader catches them and logs the file.
#include "engine/anim/AnimatorData.h"

#include <nlohmann/json_fwd.hpp>

namespace engine::anim {

void to_json(nlohmann::json& j, ParamType e);
void from_json(const nlohmann::json& j, ParamType& e);
void to_json(nlohmann::json& j, TrackKind e);
void from_json(const nlohmann::json& j, TrackKind& e);
void to_json(nlohmann::json& j, ConditionMode e);
void from_json(const nlohmann::json& j, ConditionMode& e);
void to_json(nlohmann::json& j, const TrackKey& k);
void from_json(const nlohmann::json& j, TrackKey& k);
void to_json(nlohmann::json& j, const ParamDesc& d);
void from_json(const nlohmann::json& j, ParamDesc& d);
void to_json(nlohmann::json& j, const EventDesc& d);
void from_json(const nlohmann::json& j, EventDesc& d);
void to_json(nlohmann::json& j, const TrackDesc& d);
void from_json(const nlohmann::json& j, TrackDesc& d);
void to_json(nlohmann::json& j, const ClipDesc& d);
void from_json(const nlohmann::json& j, ClipDesc& d);
void to_json(nlohmann::json& j, const StateDesc& d);
void from_json(const nlohmann::json& j, StateDesc& d);
void to_json(nlohmann::json& j, const ConditionDesc& d);
void from_json(const nlohmann::json& j, ConditionDesc& d);
void to_json(nlohmann::json& j, const TransitionDesc& d);
void from_json(const nlohmann::json& j, TransitionDesc& d);
void to_json(nlohmann::json& j, const ControllerDesc& d);
void from_json(const nlohmann::json& j, ControllerDesc& d);

}  // namespace engine::anim
