#include "game/trade/AuctionClock.h"

#include <ctime>

namespace game {
namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks since 0001-01-01
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr uint64_t kKindLocal = 2ull << 62;

AuctionClockFn& Clock() {
  static AuctionClockFn clock;
  return clock;
}

// The local zone's offset from UTC at `t`, in ticks.
int64_t LocalOffsetTicks(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int64_t>(local.tm_gmtoff) * 10'000'000;
}

}  // namespace

void SetAuctionNow(AuctionClockFn now) { Clock() = std::move(now); }

std::chrono::system_clock::time_point AuctionNow() {
  return Clock() ? Clock()() : std::chrono::system_clock::now();
}

int64_t PackLocalTicks(std::chrono::system_clock::time_point t) {
  int64_t ticks = kUnixEpochTicks + std::chrono::duration_cast<Ticks>(t.time_since_epoch()).count();
  return static_cast<int64_t>((static_cast<uint64_t>(ticks) & kTicksMask) | kKindLocal);
}

int64_t UtcTicks(int64_t packed) {
  auto bits = static_cast<uint64_t>(packed);
  auto ticks = static_cast<int64_t>(bits & kTicksMask);
  // Unspecified kind holds the local wall clock's reading: back to the instant it names.
  if ((bits >> 62) == 0) ticks -= LocalOffsetTicks(static_cast<std::time_t>((ticks - kUnixEpochTicks) / 10'000'000));
  return ticks;
}

double SecondsSince(int64_t packed) {
  int64_t now = UtcTicks(NowAsTicks());
  double s = static_cast<double>(now - UtcTicks(packed)) / 1e7;
  return s > 0 ? s : 0;
}

}  // namespace game
