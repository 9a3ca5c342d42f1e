/*
 * Plays the sound and hides the can before `onPick` reports it.
 */
#include "game/prison/SodaPick.h"

namespace game {

void SodaPick::Interact() {
  if (sound) sound->PlayInteract();
  gameObject()->SetActive(false);
  if (onPick) onPick();
}

}  // namespace game
