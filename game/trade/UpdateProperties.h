#pragma once
// One level of an upgrade track, as the scene data lists it: what the buy panel and the upgrade
// rows show, what it costs and what it gives. Tracks are plain lists ordered by level; a
// track's progress is one saved count elsewhere.
#include "engine/core/EnumNames.h"

#include <string>
#include <vector>

namespace game {

enum class UpdateType { size = 0, speed = 1, unlock = 2, power = 3 };

struct UpdateProperties {
  std::string name;
  std::string description;
  int price = 0;
  UpdateType updateType = UpdateType::size;
  int updateAmount = 0;  // capacity, maximum energy, or percent of jetpack force
};

using UpdateTrack = std::vector<UpdateProperties>;

}  // namespace game

template <> struct engine::EnumInfo<game::UpdateType> {
  static constexpr std::array names{"size", "speed", "unlock", "power"};
};
