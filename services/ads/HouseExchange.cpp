/*
 * Plays the bidding side of an OpenRTB exchange from a catalog of rules and creatives.
 * ReadHouseCatalog turns JSON into that catalog; Answer then checks a request, finds the rule of
 * its tag, draws fill and creative, and writes a bid whose addresses start with noticeBase_. The
 * random generator and the served_ count change between answers, so the order of requests affects
 * the result.
 */
#include "services/ads/HouseExchange.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>

namespace services::ads {

using nlohmann::json;

namespace {

// Text that came from outside may not be UTF-8: written with replacement characters, not thrown.
std::string Text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Fills a fresh rule and copies it to `out` only when the keys present are valid, so a refused
// rule changes nothing. A key left out takes TagRule's own default, not the catalog's: {"price":
// 3} means fill 1 even when 'default' sets 0.5.
bool ReadRule(const json& j, TagRule& out) {
  if (!j.is_object()) return false;
  TagRule r;
  if (auto p = j.find("price"); p != j.end()) {
    if (!p->is_number() || !std::isfinite(p->get<double>()) || p->get<double>() < 0) return false;
    r.price = p->get<double>();
  }
  if (auto f = j.find("fill"); f != j.end()) {
    if (!f->is_number() || f->get<double>() < 0 || f->get<double>() > 1) return false;
    r.fill = f->get<double>();
  }
  out = r;
  return true;
}

// Tags and creative ids are the configuration's text: escaped before they go in an address.
std::string UrlEscape(std::string_view text) {
  std::string out;
  // Unsigned, because std::isalnum is undefined for negative values and a byte above 127 must
  // print as two hex digits; a space becomes %20.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

}  // namespace

HouseCatalog BuiltInHouseCatalog() {
  HouseCatalog c;
  c.creatives.push_back({"dig_deeper", "Dig deeper tonight", {40, 28, 20}, {230, 170, 60}, {255, 255, 255}});
  return c;
}

HouseCatalog ReadHouseCatalog(std::string_view text) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::log::Error("house ads: the catalog is not a JSON object; using the built-in one");
    return BuiltInHouseCatalog();
  }
  HouseCatalog c;
  if (auto s = doc.find("seat"); s != doc.end() && s->is_string()) c.seat = s->get<std::string>();
  if (auto d = doc.find("default"); d != doc.end() && !ReadRule(*d, c.defaults))
    engine::log::Warn("house ads: 'default' is not a tag rule (price >= 0, fill 0..1); kept price 1, fill 1");
  if (auto tags = doc.find("tags"); tags != doc.end() && tags->is_object()) {
    for (auto& [tag, rule] : tags->items()) {
      TagRule r;
      if (ReadRule(rule, r)) c.tags[tag] = r;
      else engine::log::Warn("house ads: tag '{}' skipped: not a rule (price >= 0, fill 0..1)", tag);
    }
  }
  if (auto list = doc.find("creatives"); list != doc.end() && list->is_array()) {
    for (const json& e : *list) {
      HouseCreative cr;
      // The order matters: contains must come before [], since reading a missing key of a const
      // json is undefined behaviour.
      const bool named = e.is_object() && e.contains("id") && e["id"].is_string() && e.contains("title") &&
                         e["title"].is_string() && !e["id"].get<std::string>().empty();
      if (!named) {
        engine::log::Warn("house ads: a creative without an id and a title skipped");
        continue;
      }
      cr.id = e["id"].get<std::string>();
      cr.title = e["title"].get<std::string>();
      bool coloursOk = true;
      // ParseRgb leaves a slot alone when it fails, so a bad colour costs only itself; the
      // creative and its other colours stay.
      for (auto [key, slot] : {std::pair{"background", &cr.background}, std::pair{"accent", &cr.accent},
                               std::pair{"text", &cr.text}}) {
        auto it = e.find(key);
        if (it != e.end() && !(it->is_string() && ParseRgb(it->get<std::string>(), *slot))) coloursOk = false;
      }
      if (!coloursOk) engine::log::Warn("house ads: creative '{}' has a colour that is not #rrggbb; default kept", cr.id);
      c.creatives.push_back(std::move(cr));
    }
  }
  // Only the creatives are replaced; the seat and tag rules read above are kept.
  if (c.creatives.empty()) {
    engine::log::Error("house ads: the catalog has no usable creative; using the built-in one");
    c.creatives = BuiltInHouseCatalog().creatives;
  }
  return c;
}

HouseExchange::HouseExchange(HouseCatalog catalog, std::uint64_t seed, std::string noticeBase)
    : catalog_(std::move(catalog)), random_(seed), noticeBase_(std::move(noticeBase)) {
  // Answer indexes the list with its draw, so it must hold at least one creative, whoever built
  // the catalog.
  if (catalog_.creatives.empty()) catalog_.creatives = BuiltInHouseCatalog().creatives;
}

const HouseCreative* HouseExchange::FindCreative(std::string_view id) const {
  // With duplicate ids the first one is found, though both stay in the list Answer draws from.
  for (const HouseCreative& c : catalog_.creatives)
    if (c.id == id) return &c;
  return nullptr;
}

const HouseCreative* HouseExchange::CreativeForUrl(std::string_view url) const {
  constexpr std::string_view prefix = "house:creative/";
  if (!url.starts_with(prefix)) return nullptr;
  return FindCreative(url.substr(prefix.size()));
}

// Malformed requests return before the random draws, so they do not shift later answers. Only the
// first impression is read; one without an id is answered as "1", and a missing tagid is looked up
// as an empty tag.
HttpAnswer HouseExchange::Answer(std::string_view body) {
  json req = json::parse(body, nullptr, false);
  auto bad = [](const char* why) { return HttpAnswer{400, why}; };
  if (req.is_discarded() || !req.is_object()) return bad("request is not a JSON object");
  auto id = req.find("id");
  auto imps = req.find("imp");
  if (id == req.end() || !id->is_string()) return bad("request without an id");
  if (imps == req.end() || !imps->is_array() || imps->empty() || !(*imps)[0].is_object())
    return bad("request without an impression");
  const json& imp = (*imps)[0];
  std::string impId = "1";
  if (auto i = imp.find("id"); i != imp.end()) {
    if (!i->is_string()) return bad("impression id is not a string");
    impId = i->get<std::string>();
  }
  std::string tag;
  if (auto t = imp.find("tagid"); t != imp.end() && t->is_string()) tag = t->get<std::string>();
  double floor = 0;
  if (auto f = imp.find("bidfloor"); f != imp.end()) {
    if (!f->is_number()) return bad("bidfloor is not a number");
    floor = f->get<double>();
  }
  const bool native = imp.contains("native");

  const auto rule = catalog_.tags.find(tag);
  const TagRule& r = rule != catalog_.tags.end() ? rule->second : catalog_.defaults;
  // Both draws are made for every request, so one tag's answers do not shift another's.
  const float fillDraw = random_.Value01();
  const int pick = random_.Range(0, static_cast<int>(catalog_.creatives.size()));
  // A price equal to the floor can still bid. With price 1, a floor of 1.5 gives 204; with floor 1
  // and fill 0.5, a draw of 0.4 bids and 0.6 does not.
  if (r.price < floor || fillDraw >= r.fill) return {204, {}};

  const HouseCreative& cr = catalog_.creatives[pick];
  // In process the picture is drawn from its description; behind the tool it is served as a PNG.
  const std::string image = noticeBase_ + "creative/" + UrlEscape(cr.id);
  std::string adm = image;
  if (native) {
    adm = Text(json{{"native",
                {{"ver", "1.2"},
                 {"assets", json::array({json{{"id", 1}, {"title", {{"text", cr.title}}}},
                                         json{{"id", 2}, {"img", {{"url", image}}}}})}}}});
  }
  ++served_;
  // Doubled braces make fmt print ${AUCTION_ID} literally, for the requester to fill in. The tag
  // "top 1" gives ?auction=${AUCTION_ID}&tag=top%201&crid=dig_deeper.
  const std::string q = fmt::format("?auction=${{AUCTION_ID}}&tag={}&crid={}", UrlEscape(tag), UrlEscape(cr.id));
  json bid = {{"id", fmt::format("h{}", served_)},
              {"impid", impId},
              {"price", r.price},
              {"adm", adm},
              {"crid", cr.id},
              {"nurl", noticeBase_ + "notice/win" + q + "&price=${AUCTION_PRICE}"},
              {"burl", noticeBase_ + "notice/billing" + q + "&price=${AUCTION_PRICE}"},
              {"lurl", noticeBase_ + "notice/loss" + q + "&reason=${AUCTION_LOSS}"}};
  // The request's id is echoed, as the impression's is in the bid, so the requester can match
  // them. json::array forces a list; with plain braces nlohmann/json chooses between object and
  // array by the elements.
  json resp = {{"id", id->get<std::string>()},
               {"cur", "USD"},
               {"seatbid", json::array({json{{"seat", catalog_.seat}, {"bid", json::array({bid})}}})}};
  return {200, Text(resp)};
}

}  // namespace services::ads
