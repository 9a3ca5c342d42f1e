/*
 * Writes bid requests and reads the answers as JSON, with parsing set to report errors rather than
 * throw. BuildRequest describes a single impression with the fixed id "1", and ParseResponse
 * accepts bids for that id only. Each bid passes through type, price and floor checks, then macro
 * substitution, then ReadAdm, which finds the picture; the best bid to pass them all is kept.
 * SubstituteMacros also serves the notice addresses, which stay unsubstituted in the bid because
 * their price and loss code are known only later.
 */
#include "services/ads/OpenRtb.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace services::ads {

const char* FormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::AppOpen: return "app-open";
  }
  return "?";
}

namespace rtb {

using nlohmann::json;

namespace {

// Text that came from outside may not be UTF-8: written with replacement characters, not thrown.
std::string Text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

json NativeRequest(int w, int h) {
  json img = {{"type", 3}};  // main image
  // The minimum is half the slot, rounded down: a 320x50 slot takes images from 160x25 up. Without
  // a size no minimum is sent.
  if (w > 0 && h > 0) img["wmin"] = w / 2, img["hmin"] = h / 2;
  json assets = json::array({json{{"id", 1}, {"required", 1}, {"title", {{"len", 60}}}},
                             json{{"id", 2}, {"required", 1}, {"img", img}}});
  return json{{"ver", "1.2"}, {"assets", assets}};
}

// The picture an adm describes: a plain image address, or a native answer (bare or wrapped in
// "native") with a title and an image. Markup is refused: nothing here renders HTML.
bool ReadAdm(const std::string& adm, Creative& out, std::string& why) {
  if (adm.empty()) return why = "empty adm", false;
  if (adm.front() != '{') {
    if (adm.starts_with("http://") || adm.starts_with("https://") || adm.starts_with("house:")) {
      out.imageUrl = adm;
      return true;
    }
    return why = "adm is neither an image address nor a native answer", false;
  }
  json doc = json::parse(adm, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return why = "adm is not valid native JSON", false;
  const json& native = doc.contains("native") ? doc["native"] : doc;
  if (!native.is_object() || !native.contains("assets") || !native["assets"].is_array())
    return why = "native adm without assets", false;
  // Assets are told apart by their members, not by the ids sent in the request, and a later title
  // or image address replaces an earlier one.
  for (const json& a : native["assets"]) {
    if (!a.is_object()) continue;
    if (auto t = a.find("title"); t != a.end() && t->is_object()) {
      auto text = t->find("text");
      if (text != t->end() && text->is_string()) out.title = text->get<std::string>();
    }
    if (auto i = a.find("img"); i != a.end() && i->is_object()) {
      auto url = i->find("url");
      if (url != i->end() && url->is_string()) out.imageUrl = url->get<std::string>();
      auto w = i->find("w"), h = i->find("h");
      // Width and height are taken only as a pair of integers; otherwise the creative keeps the
      // size it had.
      if (w != i->end() && w->is_number_integer() && h != i->end() && h->is_number_integer()) {
        out.w = w->get<int>();
        out.h = h->get<int>();
      }
    }
  }
  if (out.imageUrl.empty()) return why = "native adm without an image", false;
  return true;
}

// A string member that may be absent; false when it is there with another type.
bool OptString(const json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

std::string PriceText(double price) {
  // Exchanges read the macro as a decimal number; no exponent, no trailing noise.
  std::string s = fmt::format("{:.6f}", price);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // 2.500000 ends as 2.5 and 3.000000 as 3. The point stops the stripping of zeros, so 10.000000
  // keeps its 10.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a value that contains the macro itself cannot
  // loop for ever.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

std::string BuildRequest(const RequestSpec& spec) {
  json imp = {{"id", "1"}, {"tagid", spec.tagid}};
  if (spec.floor > 0) {
    imp["bidfloor"] = spec.floor;
    imp["bidfloorcur"] = "USD";
  }
  const bool fullScreen = spec.format == AdFormat::Interstitial || spec.format == AdFormat::Rewarded ||
                          spec.format == AdFormat::AppOpen;
  if (fullScreen) imp["instl"] = 1;
  if (spec.format == AdFormat::Rewarded) imp["rwdd"] = 1;
  json banner = json::object();
  // Without a size the banner still goes out as an empty object, so the impression offers one
  // either way.
  if (spec.w > 0 && spec.h > 0) banner = {{"w", spec.w}, {"h", spec.h}};
  imp["banner"] = banner;
  // OpenRTB carries the native request as JSON text inside a string, so it is serialised here on
  // its own and escaped again with the whole.
  if (spec.native) imp["native"] = {{"request", Text(NativeRequest(spec.w, spec.h))}, {"ver", "1.2"}};

  json app = {{"bundle", spec.app.bundle}, {"name", spec.app.name}};
  if (!spec.app.version.empty()) app["ver"] = spec.app.version;
  json req = {{"id", spec.id},
              {"imp", json::array({imp})},
              {"app", app},
              {"tmax", spec.tmaxMs},
              {"at", 1},
              {"cur", json::array({"USD"})}};
  if (spec.test) req["test"] = 1;
  return Text(req);
}

ParseResult ParseResponse(int httpStatus, std::string_view body, const RequestSpec& request) {
  ParseResult r;
  auto fail = [&](std::string why) {
    r.reason = std::move(why);
    return r;
  };
  if (httpStatus == 204) return fail("no bid");
  if (httpStatus != 200) return fail(fmt::format("http {}", httpStatus));
  // A blank body with status 200 is treated like a 204, not as broken JSON.
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return fail("no bid");
  if (body.size() > kMaxResponseBytes) return fail("malformed response: too large");

  json doc = json::parse(body, nullptr, false);
  if (doc.is_discarded()) return fail("malformed response: not JSON");
  if (!doc.is_object()) return fail("malformed response: not an object");
  std::string id, cur;
  if (!OptString(doc, "id", id)) return fail("malformed response: id is not a string");
  // The ids are compared only when both sides have one; an answer without an id is accepted.
  if (!request.id.empty() && !id.empty() && id != request.id) return fail("malformed response: id mismatch");
  if (!OptString(doc, "cur", cur)) return fail("malformed response: cur is not a string");
  if (!cur.empty() && cur != "USD") return fail("unsupported currency " + cur);
  auto seatbids = doc.find("seatbid");
  if (seatbids == doc.end() || seatbids->is_null()) return fail("no bid");
  if (!seatbids->is_array()) return fail("malformed response: seatbid is not an array");

  // A bad bid does not spoil the others: the first problem is remembered and reported only when no
  // bid is left at the end.
  std::string firstProblem;
  for (const json& seat : *seatbids) {
    if (!seat.is_object()) {
      if (firstProblem.empty()) firstProblem = "seatbid entry is not an object";
      continue;
    }
    std::string seatName;
    // The result is ignored on purpose of the flow: a seat name of another type stays empty and
    // its bids are still read.
    OptString(seat, "seat", seatName);
    auto bids = seat.find("bid");
    if (bids == seat.end() || !bids->is_array()) {
      if (firstProblem.empty()) firstProblem = "seatbid without a bid array";
      continue;
    }
    for (const json& b : *bids) {
      Bid bid;
      bid.seat = seatName;
      auto problem = [&](const char* why) {
        if (firstProblem.empty()) firstProblem = why;
      };
      if (!b.is_object()) { problem("bid is not an object"); continue; }
      auto price = b.find("price");
      if (price == b.end() || !price->is_number()) { problem("bid price is not a number"); continue; }
      bid.price = price->get<double>();
      if (!std::isfinite(bid.price) || bid.price < 0) { problem("bid price out of range"); continue; }
      if (!OptString(b, "id", bid.id) || !OptString(b, "impid", bid.impid) || !OptString(b, "adm", bid.adm) ||
          !OptString(b, "crid", bid.crid) || !OptString(b, "nurl", bid.notices.win) ||
          !OptString(b, "burl", bid.notices.billing) || !OptString(b, "lurl", bid.notices.loss)) {
        problem("a bid member has the wrong type");
        continue;
      }
      // A missing impid is an empty string here, so it is refused as well.
      if (bid.impid != "1") { problem("bid for an unknown impression"); continue; }
      if (bid.price < request.floor) { problem("bid below the floor"); continue; }
      // On equal prices the earlier bid stays: of 2.0, 3.0 and 3.0 the second wins. Bids that
      // cannot win are skipped before their adm is read.
      if (r.bid && r.bid->price >= bid.price) continue;
      // Must come before ReadAdm, which copies the image address out of adm; the bid's own price
      // fills the price macro.
      bid.adm = SubstituteMacros(bid.adm, bid, request.id, bid.price);
      std::string why;
      if (!ReadAdm(bid.adm, bid.creative, why)) { problem(why.c_str()); continue; }
      // Reached only by a bid that passed every check, so a refused one never displaces the best
      // so far.
      r.bid = std::move(bid);
    }
  }
  if (r.bid) return r;
  if (!firstProblem.empty()) return fail("malformed response: " + firstProblem);
  return fail("no bid");
}

std::string SubstituteMacros(std::string_view text, const Bid& bid, const std::string& auctionId, double price,
                             int lossCode) {
  std::string s(text);
  if (s.find("${") == std::string::npos) return s;
  ReplaceAll(s, "${AUCTION_PRICE}", PriceText(price));
  // A negative code removes the macro and leaves nothing in its place, so the address does not go
  // out with the raw macro text.
  ReplaceAll(s, "${AUCTION_LOSS}", lossCode >= 0 ? std::to_string(lossCode) : std::string());
  ReplaceAll(s, "${AUCTION_ID}", auctionId);
  ReplaceAll(s, "${AUCTION_BID_ID}", bid.id);
  ReplaceAll(s, "${AUCTION_IMP_ID}", bid.impid);
  ReplaceAll(s, "${AUCTION_SEAT_ID}", bid.seat);
  ReplaceAll(s, "${AUCTION_CURRENCY}", "USD");
  return s;
}

}  // namespace rtb
}  // namespace services::ads
