/*
 * Turns the player's entry and exit into GoToSell and QuitSell calls, ignoring other objects and
 * an inactive prisoner.
 */
#include "game/npc/TriggerPrison.h"

#include "game/npc/Prisoner.h"

namespace game {

void TriggerPrison::OnTriggerEnter(engine::GameObject& other) {
  if (other.tag == "Player" && prison && prison->IsPresent()) prison->GoToSell();
}

void TriggerPrison::OnTriggerExit(engine::GameObject& other) {
  if (other.tag == "Player" && prison && prison->IsPresent()) prison->QuitSell();
}

}  // namespace game
