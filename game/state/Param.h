#pragma once
// Shared preference key names. Keys are case-sensitive and are the save format: never rename.
#include "engine/core/EnumNames.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace game {

struct Param {
  static constexpr std::string_view FIRST_PLAY = "FIRST_PLAY";
  static constexpr std::string_view SpawnedObjects = "SpawnedObjects";
  static constexpr std::string_view soundOn = "soundOn";
  static constexpr std::string_view musicOn = "musicOn";
  static constexpr std::string_view dataAuction = "dataAuction";
  static constexpr std::string_view update = "update{0}";  // {0}: an enumeration member's name
  static constexpr std::string_view shovelSpeed = "shovelSpeed";
  static constexpr std::string_view shovelSize = "shovelSize";
  static constexpr std::string_view shovelPower = "shovelPower";
  static constexpr std::string_view drillUnlocked = "drillUnlocked";
  static constexpr std::string_view currentEnergy = "currentEnergy";
  static constexpr std::string_view maxEnergy = "maxEnergy";
  static constexpr std::string_view jetpackForce = "jetpackForce";
  static constexpr std::string_view speed = "Speed";
  static constexpr std::string_view FirstRate = "FirstRate";
  static constexpr std::string_view Rated = "Rated";

  // "update{0}" with the member's name: UpdateKey(TypeThings::shovel) == "updateshovel".
  template <typename E> static std::string UpdateKey(E member) {
    return "update" + std::string(engine::NameOf(member));
  }
};

// A fixed prefix followed by a number in plain decimal ("breaked2") or a member name ("tableduck").
inline std::string ComposedKey(std::string_view prefix, long long n) { return std::string(prefix) + std::to_string(n); }
template <typename E>
  requires std::is_enum_v<E>
std::string ComposedKey(std::string_view prefix, E member) {
  return std::string(prefix) + std::string(engine::NameOf(member));
}

}  // namespace game
