#pragma once
// Upgrade tracks read from scene data: a JSON array of levels, each
//   {"name", "description", "price", "updateType" ("size"|"speed"|"unlock"|"power"), "updateAmount"}.
// A level that is not an object, or names an unknown kind, is logged and skipped.
#include "game/trade/UpdateProperties.h"

#include <nlohmann/json_fwd.hpp>

namespace scenes {

game::UpdateTrack ParseTrack(const nlohmann::json& levels);

}  // namespace scenes
