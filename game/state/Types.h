/*
 * Defines the enumerations shared by the game's state, prison and trade code, each paired with a
 * name table that turns members into text and back. A table entry belongs to the enumerator whose
 * value is its index, so both lists must change together.
 */
#pragma once
// The game's shared enumerations. Member names are part of the save format: they form
// preference keys ("tableduck", "updateshovel") and JSON members, so they are spelt exactly
// as stored and listed once, in value order, for NameOf/ParseEnum.
#include "engine/core/EnumNames.h"

namespace game {

enum class ReasonDie { tool = 0, box = 1, toilet = 2, outside = 3, none = 4 };
enum class TimeDurationEventName { guardback = 0, buying = 1, lunch = 2, afterlunch = 3 };
enum class ToolType { hand = 0, pen = 1, shovel = 2, drill = 3, bomb = 4, lamp = 5 };
// The number is saved as well as the name: auction lots store "ore":4 for bear, while the bag uses
// the key "bear". Reordering would turn saved lots into other ores.
enum class ObjectType { duck = 0, boot = 1, zippo = 2, soap = 3, bear = 4, cup = 5, ring = 6, clock = 7, coin = 8, can = 9 };
enum class TypeThings { shovel = 0, bag = 1, energy = 2, drill = 3, jetpack = 4 };
// Shares shovel and bag with TypeThings, so Param::UpdateKey gives the same key, such as
// "updatebag", for either type although the values differ (1 and 4).
enum class UpdateThingsType { shovel = 0, breaker = 1, fill_energy = 2, max_energy = 3, bag = 4, shoes = 5, none = 6 };
enum class GuardState { Idle = 0, Checking = 1, Selling = 2, Giving = 3, Lunch = 4, Returning = 5 };
enum class PrisonState { idle = 0, sit = 1, push = 2, lie = 3, sell = 4 };

}  // namespace game

// The array length is deduced, so a name left out still compiles here and shifts each later name
// by one.
template <> struct engine::EnumInfo<game::ReasonDie> {
  static constexpr std::array names{"tool", "box", "toilet", "outside", "none"};
};
template <> struct engine::EnumInfo<game::TimeDurationEventName> {
  static constexpr std::array names{"guardback", "buying", "lunch", "afterlunch"};
};
template <> struct engine::EnumInfo<game::ToolType> {
  static constexpr std::array names{"hand", "pen", "shovel", "drill", "bomb", "lamp"};
};
template <> struct engine::EnumInfo<game::ObjectType> {
  static constexpr std::array names{"duck", "boot", "zippo", "soap", "bear", "cup", "ring", "clock", "coin", "can"};
};
template <> struct engine::EnumInfo<game::TypeThings> {
  static constexpr std::array names{"shovel", "bag", "energy", "drill", "jetpack"};
};
template <> struct engine::EnumInfo<game::UpdateThingsType> {
  static constexpr std::array names{"shovel", "breaker", "fill_energy", "max_energy", "bag", "shoes", "none"};
};
template <> struct engine::EnumInfo<game::GuardState> {
  static constexpr std::array names{"Idle", "Checking", "Selling", "Giving", "Lunch", "Returning"};
};
template <> struct engine::EnumInfo<game::PrisonState> {
  static constexpr std::array names{"idle", "sit", "push", "lie", "sell"};
};
