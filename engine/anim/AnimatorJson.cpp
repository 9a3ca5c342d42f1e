/*
 * Converts the animator records to and from JSON. Enums go through name tables, track keys are
 * converted by hand because their value has two forms, and the other records use nlohmann's
 * generated code behind small forwarding functions. Reading a ControllerDesc works downwards: its
 * vectors call the conversion of each element, which calls those of its own members, down to the
 * enums.
 */
#include "engine/anim/AnimatorJson.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace engine::anim {

namespace json_detail {

// A value outside the table is written as the first name, so the output is always a name that Read
// accepts.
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
  // Numbers, null and other non-strings skip the search and end in the fallback below. The match
  // is exact, so "greater" is not "Greater".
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

// The first row of each table is the fallback for both directions, so reordering rows changes what
// a bad name turns into.
inline constexpr std::pair<ParamType, const char*> kParamTypes[] = {
    {ParamType::Bool, "Bool"},
    {ParamType::Float, "Float"},
    {ParamType::Int, "Int"},
    {ParamType::Trigger, "Trigger"}};
inline constexpr std::pair<TrackKind, const char*> kTrackKinds[] = {{TrackKind::Float, "Float"},
                                                                    {TrackKind::Vec3, "Vec3"}};
// A misspelt "Greater" on a float parameter reads as If, which Controller::Build refuses for that
// type, so the transition is dropped. A misspelt "IfNot" on a bool also reads as If, and there it
// fits.
inline constexpr std::pair<ConditionMode, const char*> kModes[] = {
    {ConditionMode::If, "If"},           {ConditionMode::IfNot, "IfNot"},
    {ConditionMode::Greater, "Greater"}, {ConditionMode::Less, "Less"},
    {ConditionMode::Equals, "Equals"},   {ConditionMode::NotEqual, "NotEqual"}};

}  // namespace json_detail

// nlohmann finds these overloads by argument lookup; without them it would store an enum as its
// integer value.
void to_json(nlohmann::json& j, ParamType e) {
  json_detail::Write(j, e, json_detail::kParamTypes);
}
void from_json(const nlohmann::json& j, ParamType& e) {
  json_detail::Read(j, e, json_detail::kParamTypes);
}
void to_json(nlohmann::json& j, TrackKind e) {
  json_detail::Write(j, e, json_detail::kTrackKinds);
}
void from_json(const nlohmann::json& j, TrackKind& e) {
  json_detail::Read(j, e, json_detail::kTrackKinds);
}
void to_json(nlohmann::json& j, ConditionMode e) {
  json_detail::Write(j, e, json_detail::kModes);
}
void from_json(const nlohmann::json& j, ConditionMode& e) {
  json_detail::Read(j, e, json_detail::kModes);
}

// Three numbers are written whatever the track's kind, as a key doesn't know it: a float key of
// 0.5 becomes [0.5, 0, 0] and reads back with the same x.
void to_json(nlohmann::json& j, const TrackKey& k) {
  j = nlohmann::json{{"time", k.time}, {"value", {k.value.x, k.value.y, k.value.z}}};
}
void from_json(const nlohmann::json& j, TrackKey& k) {
  k.time = j.value("time", 0.f);
  // Clears what the caller's key held before, so components the JSON leaves out are 0.
  k.value = glm::vec3(0.f);
  if (!j.contains("value")) return;
  // A plain number fills x. An array gives up to three components: [1, 2] reads as (1, 2, 0) and a
  // fourth element is ignored. A string has size 1 but can't be indexed, so at() throws.
  const auto& v = j.at("value");
  if (v.is_number()) {
    k.value.x = v.get<float>();
  } else {
    for (size_t i = 0; i < 3 && i < v.size(); ++i)
      k.value[static_cast<int>(i)] = v.at(i).get<float>();
  }
}

// The generated conversions stay in a namespace of their own, where lookup by argument never
// finds them; the declared ones forward to them.
namespace json_impl {
// The lists below decide what is stored: a new field is neither read nor written until it is added
// here, and renaming a field renames its JSON key, so existing data would silently fall back to
// the default.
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

}  // namespace json_impl

// The json_impl:: prefix matters in all these forwarders: without it the call would find the
// function itself and recurse without end.
void to_json(nlohmann::json& j, const ParamDesc& d) { json_impl::to_json(j, d); }
void from_json(const nlohmann::json& j, ParamDesc& d) { json_impl::from_json(j, d); }
void to_json(nlohmann::json& j, const EventDesc& d) { json_impl::to_json(j, d); }
void from_json(const nlohmann::json& j, EventDesc& d) { json_impl::from_json(j, d); }
void to_json(nlohmann::json& j, const TrackDesc& d) { json_impl::to_json(j, d); }
// `kind` goes through the TrackKind table and each key through the handwritten TrackKey
// conversion.
void from_json(const nlohmann::json& j, TrackDesc& d) { json_impl::from_json(j, d); }
void to_json(nlohmann::json& j, const ClipDesc& d) { json_impl::to_json(j, d); }
void from_json(const nlohmann::json& j, ClipDesc& d) { json_impl::from_json(j, d); }
void to_json(nlohmann::json& j, const StateDesc& d) { json_impl::to_json(j, d); }
void from_json(const nlohmann::json& j, StateDesc& d) { json_impl::from_json(j, d); }
void to_json(nlohmann::json& j, const ConditionDesc& d) { json_impl::to_json(j, d); }
void from_json(const nlohmann::json& j, ConditionDesc& d) { json_impl::from_json(j, d); }
void to_json(nlohmann::json& j, const TransitionDesc& d) { json_impl::to_json(j, d); }
void from_json(const nlohmann::json& j, TransitionDesc& d) { json_impl::from_json(j, d); }
void to_json(nlohmann::json& j, const ControllerDesc& d) { json_impl::to_json(j, d); }
// The entry point for a whole controller. A member that is present but of the wrong type throws
// from any depth, and the exception leaves through here.
void from_json(const nlohmann::json& j, ControllerDesc& d) { json_impl::from_json(j, d); }

}  // namespace engine::anim
