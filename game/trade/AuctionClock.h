#pragma once
// The auction's clock. Lots are stamped in the packed 64-bit date-time form the save format
// uses: 100-nanosecond ticks since 0001-01-01 in the low 62 bits, the time kind in the top two
// (0 unspecified: local wall-clock ticks; 1 UTC; 2 local, stored as the UTC instant; 3 local in
// an ambiguous hour, likewise). Stamps are written as kind 2, read in any kind.
//
// "Now" is one replaceable function: the program sets it to the wall clock at its start plus
// the seconds it has played (so a headless run ages its lots by the time it simulates), tests
// set a clock of their own. Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>

namespace game {

using AuctionClockFn = std::function<std::chrono::system_clock::time_point()>;

// Replaces the clock; an empty function puts the system clock back.
void SetAuctionNow(AuctionClockFn now);
std::chrono::system_clock::time_point AuctionNow();

int64_t PackLocalTicks(std::chrono::system_clock::time_point t);
// The UTC instant a stamp of any kind names, in ticks since 0001-01-01 (kept in ticks: a stamp
// read from the store may lie far outside what the system clock's type can hold).
int64_t UtcTicks(int64_t packed);
inline int64_t NowAsTicks() { return PackLocalTicks(AuctionNow()); }

// Seconds from the stamp `packed` to now; 0 when the stamp lies ahead (the clock was set back).
double SecondsSince(int64_t packed);

}  // namespace game
