// The "dataAuction" document as the store hands it back: any text at all.
// Promises checked: nothing escapes or crashes; every lot kept has a known ore, a count of at
// least 1, no negative price or total, and a finite time of at least 0; what was read writes
// back to a text that reads to the same lots, with nothing found wrong.
#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "fuzz/FuzzCheck.h"
#include "game/trade/AuctionData.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

bool Same(const game::AuctionData& a, const game::AuctionData& b) {
  if (a.items.size() != b.items.size()) return false;
  for (auto ia = a.items.begin(), ib = b.items.begin(); ia != a.items.end(); ++ia, ++ib) {
    const game::AuctionItemData &x = ia->second, &y = ib->second;
    if (ia->first != ib->first || x.ore != y.ore || x.count != y.count || x.price != y.price || x.total != y.total ||
        x.time != y.time || x.startTime != y.startTime)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetLevel(engine::log::Level::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const game::AuctionRead r = game::ReadAuction(text);
  for (const auto& [key, lot] : r.data.items) {
    FUZZ_CHECK(key >= 0);
    FUZZ_CHECK(static_cast<size_t>(lot.ore) < engine::EnumCount<game::ObjectType>());
    FUZZ_CHECK(lot.count >= 1 && lot.price >= 0 && lot.total >= 0);
    FUZZ_CHECK(std::isfinite(lot.time) && lot.time >= 0);
  }
  if (r.malformed) FUZZ_CHECK(!r.why.empty());
  const game::AuctionRead again = game::ReadAuction(game::WriteAuction(r.data));
  FUZZ_CHECK(!again.malformed);
  FUZZ_CHECK(Same(r.data, again.data));
  return 0;
}
