#pragma once
// One level of a prisoner's track, held out in his hand: the interaction ray shows its name,
// price and description in the buy panel; the panel's buy button pays for it in water bottles
// and then the prisoner hands it over (and applies it).
#include "game/Links.h"
#include "game/prison/Interactable.h"
#include "game/trade/UpdateProperties.h"

namespace game {

class Prisoner;

class ObjectToBuy : public Interactable, public IBuyable {
 public:
  Prisoner* prison = nullptr;  // scene
  engine::Link<ISoundFx> sound{this, "sound"};
  UpdateProperties updateProperties;
  const UpdateProperties& properties() const { return updateProperties; }

  ObjectToBuy() {
    timeHold = 1;
    useLabel = "PRICE";
  }
  void Interact() override;
  void Buy() override;
};

}  // namespace game
