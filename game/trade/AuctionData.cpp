/*
 * Turns the auction's JSON text into lots and back. Reading is tolerant: each lot is checked
 * alone, a bad one is left out and reported, and the good ones are kept. Writing emits what
 * reading expects, with lots keyed by number.
 */
#include "game/trade/AuctionData.h"

#include "engine/core/EnumNames.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace game {
namespace {

using nlohmann::json;

// A year of seconds: more than any lot is put up for; a longer time is a damaged record.
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

// Writes `out` only when the member is an integer within lo..hi; a number with a fraction part,
// even 3.0, is refused.
bool Int(const json& lot, const char* member, long long lo, long long hi, long long& out) {
  auto it = lot.find(member);
  if (it == lot.end() || !it->is_number_integer()) return false;
  // Must precede the signed read: 18446744073709551615 would turn into -1 there, and startTime,
  // which allows the full signed range, would accept it.
  if (it->is_number_unsigned() && it->get<unsigned long long>() > static_cast<unsigned long long>(hi)) return false;
  long long v = it->get<long long>();
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// Returns an empty string on success, otherwise words that follow "lot 3 " in the log. `d` is
// assigned only after each check has passed, so a refused lot never leaves it half filled.
std::string Lot(const json& lot, AuctionItemData& d) {
  if (!lot.is_object()) return "is not an object";
  long long ore = 0, count = 0, price = 0, total = 0, stamp = 0;
  constexpr long long kIntMax = std::numeric_limits<int>::max();
  if (!Int(lot, "ore", 0, static_cast<long long>(engine::EnumCount<ObjectType>()) - 1, ore)) return "has no ore kind";
  if (!Int(lot, "count", 1, kIntMax, count)) return "has no count of at least 1";
  if (!Int(lot, "price", 0, kIntMax, price)) return "has no price of at least 0";
  if (!Int(lot, "total", 0, kIntMax, total)) return "has no total of at least 0";
  if (!Int(lot, "startTime", std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), stamp))
    return "has no startTime";
  auto t = lot.find("time");
  if (t == lot.end() || !t->is_number()) return "has no time";
  double secs = t->get<double>();
  if (!std::isfinite(secs) || secs > kMaxSeconds) return "has a time out of range";
  // A negative time is not a fault; it becomes 0, a lot that has already run out.
  d = AuctionItemData(static_cast<ObjectType>(ore), static_cast<int>(count), static_cast<int>(price),
                      static_cast<int>(total), static_cast<float>(std::max(secs, 0.0)));
  d.startTime = stamp;
  return {};
}

bool Key(const std::string& s, int& out) {
  // With no leading zeros, "07" cannot take the place of lot 7.
  if (s.empty() || s.size() > 9 || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Comparing `end` refuses trailing text: "7x" parses as 7 but stops early.
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

AuctionRead ReadAuction(std::string_view text) {
  AuctionRead r;
  auto fault = [&r](std::string why) {
    // Tests the flag before it is set, so later faults do not replace the first reason.
    if (!r.malformed) r.why = std::move(why);
    r.malformed = true;
  };
  if (text.empty()) return r;
  // With exceptions turned off, bad text comes back as a discarded value instead of a throw.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    fault("not JSON");
    return r;
  }
  if (doc.is_null()) return r;
  if (!doc.is_object()) {
    fault("not an object");
    return r;
  }
  auto items = doc.find("items");
  if (items == doc.end() || items->is_null()) return r;
  if (!items->is_object()) {
    fault("items is not an object");
    return r;
  }
  for (auto& [key, lot] : items->items()) {
    int k = 0;
    if (!Key(key, k)) {
      fault("lot key '" + key + "' is not a number");
      continue;
    }
    AuctionItemData d;
    if (std::string why = Lot(lot, d); !why.empty()) {
      fault("lot " + key + " " + why);
      continue;
    }
    r.data.items[k] = d;
  }
  return r;
}

std::string WriteAuction(const AuctionData& data) {
  // ordered_json keeps insertion order, where plain json would sort the members by name. Starting
  // from object() makes an empty auction write {} for its items and not null.
  nlohmann::ordered_json items = nlohmann::ordered_json::object();
  for (const auto& [key, d] : data.items) {
    nlohmann::ordered_json lot;
    lot["ore"] = static_cast<int>(d.ore);
    lot["count"] = d.count;
    lot["price"] = d.price;
    lot["total"] = d.total;
    lot["time"] = d.time;
    lot["startTime"] = d.startTime;
    items[std::to_string(key)] = std::move(lot);
  }
  nlohmann::ordered_json doc;
  doc["items"] = std::move(items);
  return doc.dump();
}

}  // namespace game
