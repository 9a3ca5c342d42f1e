/*
 * Stands in for the game's sound link and appends one fixed name per call to a single list, so a
 * test can check the order across different effects as well as how often one was asked for.
 */
#pragma once
// A sound player that records which effects were asked for, in order, by name.
#include "game/Links.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testing_support {

struct RecordingSound : game::ISoundFx {
  std::vector<std::string> played;

  // Compares whole names, so a misspelt one gives 0, just like an effect nobody asked for.
  int count(const std::string& name) const { return static_cast<int>(std::count(played.begin(), played.end(), name)); }

  void PlayAlert() override { played.push_back("alert"); }
  void PlayButton() override { played.push_back("button"); }
  void PlayInteract() override { played.push_back("interact"); }
  // The index is dropped: steps 0 and 2 both read "footstep".
  void PlayFootstep(int) override { played.push_back("footstep"); }
  void PlayCallGuard() override { played.push_back("callGuard"); }
  void PlayToilet() override { played.push_back("toilet"); }
  void PlayDig() override { played.push_back("dig"); }
  void PlayBuy() override { played.push_back("buy"); }
  void PlayDoor() override { played.push_back("door"); }
  void PlayWarning() override { played.push_back("warning"); }
  void PlayDie() override { played.push_back("die"); }
  void PLayDrink() override { played.push_back("drink"); }
  void PlaySodaSpawn() override { played.push_back("sodaSpawn"); }
};

}  // namespace testing_support
