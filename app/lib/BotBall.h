#pragma once
// The bot's game of hoops: at lunch, once the mission chain is done and no guard is on his way,
// it walks to the stand before the hoop, picks the ball off its rack, looks up over the rim
// and throws, a few tries a lunch, each one after the ball is back on its rack. Like the rest
// of the bot it acts only through BotHands; the scene tells it where the stand, the rack and
// the rim are. A ball that does not come back (caught on something) ends the tries of that lunch.
// On its way it takes the ores laid by hand that it passes, while the bag has room. Its throws
// over (or lunch nearly over), it walks back into the cell.
#include "app/lib/BotHands.h"
#include "app/lib/BotLookup.h"
#include "engine/core/Runtime.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

namespace game {
class ItemCollect;
}  // namespace game

namespace app {

class BotBall {
 public:
  static constexpr int kTriesPerLunch = 12;
  static constexpr float kReach = 2.6f;  // from the eye, under the interaction ray's 3 m
  static constexpr double kLaidLimit = 4;  // seconds at one laid ore before it is left alone

  explicit BotBall(std::function<void(const std::string&)> say) : say_(std::move(say)) {}
  // True while it is playing this tick (the caller then leaves the hands alone).
  // `home`: where in the cell it goes back to once its throws are over, before lunch ends.
  bool Play(double now, engine::Runtime& rt, BotHands& hands, glm::vec3 home);

 private:
  bool PickLaidOre(engine::Runtime& rt, BotHands& hands, glm::vec3 eye);
  std::function<void(const std::string&)> say_;
  BotLookup find_;
  int day_ = -1;
  double now_ = 0;
  int tries_ = 0;
  // A laid ore the ray does not take from where the body stands is left alone for the lunch.
  const game::ItemCollect* laidTarget_ = nullptr;
  double laidSince_ = 0;
  std::vector<const game::ItemCollect*> laidSkipped_;
  int baskets_ = 0;
  int aim_ = 0;  // which arc the next throw takes
  double thrownAt_ = -1;
  bool done_ = false;  // for this lunch
};

}  // namespace app
