/*
 * Shows one lot and counts it down. Init fills the texts and callbacks, enabling starts the
 * routine, and the end runs once through Complete.
 */
#include "game/trade/AuctionItem.h"

#include "engine/core/EnumNames.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <cmath>

namespace game {

void AuctionItem::Init(ObjectType ore, int count, int unitPrice, int total, float seconds, int index,
                       std::function<void(int, float)> timeChanged, std::function<void(int)> done) {
  if (nameX) nameX->text = std::string(engine::NameOf(ore)) + " x" + std::to_string(count);
  if (price) price->text = "$" + std::to_string(unitPrice);
  if (sum) sum->text = "$" + std::to_string(total);
  time = seconds;
  itemIndex = index;
  onTimeChanged = std::move(timeChanged);
  onDone = std::move(done);
  if (timeText) timeText->text = Countdown(time);
}

std::string AuctionItem::Countdown(float seconds) {
  // NaN, infinity and negative times show as zero. 3725.9 becomes 3725, shown as "01:02:05"; 90000
  // is 25 hours, shown as "01:00:00".
  long long whole = seconds > 0 && std::isfinite(seconds) ? static_cast<long long>(seconds) : 0;
  using engine::fmt2::PadInt;
  return PadInt(whole / 3600 % 24, 2) + ":" + PadInt(whole / 60 % 60, 2) + ":" + PadInt(whole % 60, 2);
}

void AuctionItem::OnEnable() {
  // Enabling a row again after its end must not report the lot twice.
  if (completed_) return;
  if (time > 0) {
    isCountingDown = true;
    StartRoutine(CountDown());
  } else {
    Complete();
  }
}

engine::Routine AuctionItem::CountDown() {
  while (time > 0) {
    co_await engine::Seconds{1};
    // Clamped so that a last part of a second, such as 0.4, ends at 0.
    time = std::max(time - 1, 0.f);
    if (timeText) timeText->text = Countdown(time);
    if (onTimeChanged) onTimeChanged(itemIndex, time);
  }
  Complete();
}

void AuctionItem::Complete() {
  // Set before onDone, whose handler may change which rows are active.
  completed_ = true;
  isCountingDown = false;
  if (timeText) timeText->text = "00:00:00";
  if (onDone) onDone(itemIndex);
  runtime().Destroy(gameObject());
}

}  // namespace game
