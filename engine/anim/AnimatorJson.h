#pragma once
// JSON form of the animator data, for code that links nlohmann_json (the scene loaders).
// Member names are the struct fields'; a missing member keeps its default; enums are written
// as their names ("Bool", "Greater", "Vec3"); an unknown name is logged and read as the first. A
// key's value is a number for a float track and [x, y, z] for a vec3 track. Malformed JSON throws
// nlohmann's exceptions: the loader catches them and logs the file.
#include "engine/anim/AnimatorData.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace engine::anim {

namespace json_detail {

template <typename E, size_t N>
void Write(nlohmann::json& j, E e, const std::pair<E, const char*> (&names)[N]) {
  for (auto& [v, n] : names)
    if (v == e) {
      j = n;
      return;
    }
  j = names[0].second;
}

// An unknown name is logged and read as the first one, so one typo costs one condition and
// not the whole file.
template <typename E, size_t N>
void Read(const nlohmann::json& j, E& e, const std::pair<E, const char*> (&names)[N]) {
  if (j.is_string())
    for (auto& [v, n] : names)
      if (j.get_ref<const std::string&>() == n) {
        e = v;
        return;
      }
  log::Warn("animator data: '{}' is not one of its kind's names, using '{}'", j.dump(),
            names[0].second);
  e = names[0].first;
}

inline constexpr std::pair<ParamType, const char*> kParamTypes[] = {
    {ParamType::Bool, "Bool"},
    {ParamType::Float, "Float"},
    {ParamType::Int, "Int"},
    {ParamType::Trigger, "Trigger"}};
inline constexpr std::pair<TrackKind, const char*> kTrackKinds[] = {{TrackKind::Float, "Float"},
                                                                    {TrackKind::Vec3, "Vec3"}};
inline constexpr std::pair<ConditionMode, const char*> kModes[] = {
    {ConditionMode::If, "If"},           {ConditionMode::IfNot, "IfNot"},
    {ConditionMode::Greater, "Greater"}, {ConditionMode::Less, "Less"},
    {ConditionMode::Equals, "Equals"},   {ConditionMode::NotEqual, "NotEqual"}};

}  // namespace json_detail

inline void to_json(nlohmann::json& j, ParamType e) {
  json_detail::Write(j, e, json_detail::kParamTypes);
}
inline void from_json(const nlohmann::json& j, ParamType& e) {
  json_detail::Read(j, e, json_detail::kParamTypes);
}
inline void to_json(nlohmann::json& j, TrackKind e) {
  json_detail::Write(j, e, json_detail::kTrackKinds);
}
inline void from_json(const nlohmann::json& j, TrackKind& e) {
  json_detail::Read(j, e, json_detail::kTrackKinds);
}
inline void to_json(nlohmann::json& j, ConditionMode e) {
  json_detail::Write(j, e, json_detail::kModes);
}
inline void from_json(const nlohmann::json& j, ConditionMode& e) {
  json_detail::Read(j, e, json_detail::kModes);
}

inline void to_json(nlohmann::json& j, const TrackKey& k) {
  j = nlohmann::json{{"time", k.time}, {"value", {k.value.x, k.value.y, k.value.z}}};
}
inline void from_json(const nlohmann::json& j, TrackKey& k) {
  k.time = j.value("time", 0.f);
  k.value = glm::vec3(0.f);
  if (!j.contains("value")) return;
  const auto& v = j.at("value");
  if (v.is_number()) {
    k.value.x = v.get<float>();
  } else {
    for (size_t i = 0; i < 3 && i < v.size(); ++i)
      k.value[static_cast<int>(i)] = v.at(i).get<float>();
  }
}

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ParamDesc, name, type, defaultValue)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EventDesc, name, time)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TrackDesc, target, kind, keys)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ClipDesc, length, loop, events, tracks)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StateDesc, name, clip, speed, speedParameter)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ConditionDesc, parameter, mode, threshold)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TransitionDesc, from, to, conditions, hasExitTime,
                                                exitTime)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ControllerDesc, parameters, states, transitions,
                                                defaultState)

}  // namespace engine::anim
