/*
 * Turns a JSON array of upgrade levels into a track in the array's order, so a level that is
 * skipped moves the later ones up one place.
 */
#include "scenes/UpgradeData.h"

#include "scenes/SceneData.h"

namespace scenes {

game::UpdateTrack ParseTrack(const nlohmann::json& levels) {
  game::UpdateTrack track;
  if (!levels.is_array()) return track;
  for (const nlohmann::json& l : levels) {
    if (!l.is_object()) {
      engine::log::Warn("scene data: upgrade level {} is not an object; skipped", l.dump());
      continue;
    }
    // A level without an updateType counts as "size"; the kind is settled before anything is
    // pushed, so no half-filled level enters the track.
    auto kind = engine::ParseEnum<game::UpdateType>(Value<std::string>(l, "updateType", "size"));
    if (!kind) {
      engine::log::Warn("scene data: upgrade level {} names no kind of gain; skipped", l.dump());
      continue;
    }
    game::UpdateProperties p;
    p.name = Value<std::string>(l, "name", "");
    p.description = Value<std::string>(l, "description", "");
    p.price = Value<int>(l, "price", 0);
    p.updateType = *kind;
    p.updateAmount = Value<int>(l, "updateAmount", 0);
    track.push_back(std::move(p));
  }
  return track;
}

}  // namespace scenes
