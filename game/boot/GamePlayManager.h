#pragma once
// GamePlayManager: the gameplay scene's marker; it does nothing.
#include "engine/core/Component.h"

namespace game {

class GamePlayManager : public engine::Component {};

}  // namespace game
