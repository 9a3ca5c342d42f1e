/*
 * Names the tutorial's steps and gives the engine's EnumInfo a string for each, listed in the same
 * order as the enumerators.
 */
#pragma once
#include "engine/core/EnumNames.h"

namespace game {

// The lessons of the tutorial chain, in chain order. Member names appear in the summary and logs.
enum class missionType {
  // Values count from 0 in this order, so inserting a lesson shifts the number of each one after
  // it.
  drag_look, drag_move, interact_pencil, box_check_open, break_wall, click_dig, interact_items,
  interact_table, box_check_close, hide_tools, interact_toilet, click_sell, interact_watertotake,
  click_buy_fillE, click_buy_shovel, trigger_cell, check_timelunch, interact_eatlunch,
  interact_treadmil, click_when_run, interact_ladder, knock_door, break_sec_wall, pick_shovel,
  move_bed, call_guard_back
};

}  // namespace game

template <> struct engine::EnumInfo<game::missionType> {
  // Entry i names value i: click_dig is 5 and the sixth string. The size is deduced, so this array
  // compiles even with a name forgotten.
  static constexpr std::array names{
      "drag_look", "drag_move", "interact_pencil", "box_check_open", "break_wall", "click_dig",
      "interact_items", "interact_table", "box_check_close", "hide_tools", "interact_toilet",
      "click_sell", "interact_watertotake", "click_buy_fillE", "click_buy_shovel", "trigger_cell",
      "check_timelunch", "interact_eatlunch", "interact_treadmil", "click_when_run",
      "interact_ladder", "knock_door", "break_sec_wall", "pick_shovel", "move_bed", "call_guard_back"};
};
