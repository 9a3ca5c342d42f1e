#pragma once
// The auction's lots and their saved form, the JSON document under "dataAuction":
//   {"items":{"0":{"ore":4,"count":3,"price":12,"total":36,"time":600.0,"startTime":-85843...}}}
// `time` is the lot's remaining seconds as of `startTime` (a packed local-time stamp, see
// AuctionClock.h); the two always move together, so a reader ages a lot by the time since
// the stamp alone. Members are written in that order, lots in the order of their keys.
#include "game/state/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace game {

struct AuctionItemData {
  ObjectType ore = ObjectType::duck;
  int count = 0;
  int price = 0;
  int total = 0;
  float time = 0;  // seconds left
  int64_t startTime = 0;

  AuctionItemData() = default;
  AuctionItemData(ObjectType o, int c, int p, int t, float secs) : ore(o), count(c), price(p), total(t), time(secs) {}
};

struct AuctionData {
  std::map<int, AuctionItemData> items;
};

struct AuctionRead {
  AuctionData data;
  // Something in the text was not a lot (not JSON, wrong shape, a key or member out of range):
  // what could be read is in `data`, the rest is left out; the caller keeps the text aside.
  bool malformed = false;
  std::string why;  // the first fault, for the log
};

// Empty or "null" text is an empty auction, not a fault.
AuctionRead ReadAuction(std::string_view text);
std::string WriteAuction(const AuctionData& data);

}  // namespace game
