/*
 * Turns the auction's JSON into two linked panels, the auction and the bag sale. The HUD nodes are
 * built first, because the managers and the buttons then look their parts up in it by name. Each
 * manager gets a row factory that builds its node list afresh per call, a clock setter and its
 * numbers, with the component's own values as fallbacks. The auction manager comes before the sell
 * manager, which keeps a pointer to it along with the price terms; the clicks are wired last.
 */
#include "scenes/AuctionBuilder.h"

#include "engine/core/EnumNames.h"
#include "engine/ui/Button.h"
#include "game/flow/FlowManager.h"
#include "game/trade/AuctionManager.h"
#include "game/trade/SellUIManager.h"
#include "scenes/Hud.h"
#include "scenes/SceneData.h"

#include <memory>
#include <string>

namespace scenes {
namespace {

using nlohmann::json;

// The general factor and time are read first because they become the fallbacks for each ore. With
// a general priceFactor of 1.5 and an ore that gives only lotSeconds 30, that ore gets {1.5, 30}.
game::AuctionTerms Terms(const json& t) {
  game::AuctionTerms terms;
  auto positive = [](const json& j, const char* key, float fallback, const std::string& where) {
    float v = Value<float>(j, key, fallback);
    // Written as a negation so that NaN falls back too, along with zero and negatives: a
    // comparison with NaN is false.
    if (!(v > 0)) {
      engine::log::Warn("scene data: auction {} {} is {}; using {}", where, key, v, fallback);
      return fallback;
    }
    return v;
  };
  terms.priceFactor = positive(t, "priceFactor", terms.priceFactor, "terms");
  terms.lotSeconds = positive(t, "lotSeconds", terms.lotSeconds, "terms");
  const json& per = t.is_object() ? t.value("perOre", json::object()) : json::object();
  if (!per.is_object()) return terms;
  for (auto& [name, k] : per.items()) {
    auto kind = engine::ParseEnum<game::ObjectType>(name);
    if (!kind) {
      engine::log::Warn("scene data: auction perOre names no ore kind '{}'; skipped", name);
      continue;
    }
    terms.perOre[*kind] = {positive(k, "priceFactor", terms.priceFactor, name),
                           positive(k, "lotSeconds", terms.lotSeconds, name)};
  }
  return terms;
}

// A row template: the node list built under the rows' parent; its first node is the row.
template <typename Row, typename Wire>
std::function<Row*(engine::Transform*)> Template(engine::Scene& scene, const json& nodes, Wire wire) {
  // Held by shared pointer, so copies of the returned function use one list and it outlives the
  // document it came from. The scene is held by reference and must outlive the function.
  auto list = std::make_shared<json>(nodes.is_array() ? nodes : json::array());
  if (list->empty()) engine::log::Error("scene data: an auction row template is empty; its rows are not shown");
  return [&scene, list, wire](engine::Transform* par) -> Row* {
    // The empty list was logged once when the template was made; each call then just yields null,
    // which the caller must expect.
    if (list->empty()) return nullptr;
    Hud row;
    row.Build(scene, par->gameObject(), *list);
    engine::GameObject* root = row.Node(Value<std::string>(list->front(), "name", ""));
    if (!root) return nullptr;
    // The row is switched off before its component is added, so the wiring is done before it can
    // show. It is handed back that way: whoever asks for a row switches it on.
    root->SetActive(false);
    auto* r = root->AddComponent<Row>();
    wire(row, *r);
    return r;
  };
}

// A button the data lacks is passed over without a log line.
template <typename Fn> void OnClick(const Hud& hud, const std::string& name, Fn fn) {
  if (auto* b = hud.Part<engine::ui::Button>(name)) b->onClick.AddListener(fn);
}

// The manager is looked up on each call rather than kept, so it may be created after the panels.
// With none in the scene the call does nothing.
std::function<void(float)> Clock(engine::Scene& scene) {
  return [&scene](float m) {
    if (auto* flow = scene.FindObjectOfType<game::FlowManager>()) flow->gameTimeMultiplier = m;
  };
}

}  // namespace

AuctionParts BuildAuction(engine::Scene& scene, engine::GameObject* canvas) {
  return BuildAuction(scene, canvas, LoadData("auction.json"));
}

// With no canvas both returned pointers are null, so test them before use.
AuctionParts BuildAuction(engine::Scene& scene, engine::GameObject* canvas, const json& data) {
  AuctionParts parts;
  if (!canvas) {
    engine::log::Warn("auction: no canvas to build it on; left out");
    return parts;
  }
  Hud hud;
  hud.Build(scene, canvas, data.value("hud", json::array()));

  auto* auction = scene.CreateObject("AuctionManager")->AddComponent<game::AuctionManager>();
  auction->auctionPop = hud.Node("AuctionPanel");
  if (auto* rows = hud.Node("AuctionRows")) auction->par = &rows->transform();
  auction->totalText = hud.Part<engine::ui::Text>("AuctionTotal");
  auction->emptyNote = hud.Node("AuctionEmpty");
  auction->popText = hud.Part<engine::ui::Text>("AuctionPopText");
  if (auto* o = hud.Node("AuctionPop")) auction->pop = o->AddComponent<game::AutoHidePanel>();
  const json& ar = data.value("auctionRows", json::object());
  // A limit of 0 or below is raised to 1: -3 in the data gives 1.
  auction->maxRows = std::max(1, Value<int>(ar, "maxRows", auction->maxRows));
  auction->rowPitch = Value<float>(ar, "rowPitch", auction->rowPitch);
  auction->itemTemplate = Template<game::AuctionItem>(scene, data.value("auctionRow", json::array()),
                                                      [](const Hud& row, game::AuctionItem& r) {
                                                        r.nameX = row.Part<engine::ui::Text>("auctionRowName");
                                                        r.price = row.Part<engine::ui::Text>("auctionRowPrice");
                                                        r.sum = row.Part<engine::ui::Text>("auctionRowSum");
                                                        r.timeText = row.Part<engine::ui::Text>("auctionRowTime");
                                                      });
  auction->setClock = Clock(scene);

  auto* sell = scene.CreateObject("SellUIManager")->AddComponent<game::SellUIManager>();
  sell->sellUi = hud.Node("BagSellPanel");
  if (auto* rows = hud.Node("BagSellRows")) sell->oreListParent = &rows->transform();
  sell->totalText = hud.Part<engine::ui::Text>("BagSellTotal");
  sell->totalAuctionText = hud.Part<engine::ui::Text>("BagSellAuctionTotal");
  sell->sellButton = hud.Node("bagSellNowButton");
  sell->toSell = hud.Node("BagSellFilled");
  sell->emptySell = hud.Node("BagSellEmpty");
  sell->auction = auction;
  sell->terms = Terms(data.value("terms", json::object()));
  sell->rowPitch = Value<float>(data.value("bagSellRows", json::object()), "rowPitch", sell->rowPitch);
  sell->itemTemplate = Template<game::SellItem>(scene, data.value("bagSellRow", json::array()),
                                                [](const Hud& row, game::SellItem& r) {
                                                  r.nameX = row.Part<engine::ui::Text>("bagSellRowName");
                                                  r.price = row.Part<engine::ui::Text>("bagSellRowPrice");
                                                  r.sum = row.Part<engine::ui::Text>("bagSellRowSum");
                                                });
  sell->setClock = Clock(scene);

  // The clicks hold bare component pointers, so both managers must live as long as the buttons can
  // be pressed.
  OnClick(hud, "auctionButton", [auction] { auction->Open(); });
  OnClick(hud, "closeAuction", [auction] { auction->Close(); });
  OnClick(hud, "bagSellButton", [sell] { sell->Open(); });
  OnClick(hud, "closeBagSell", [sell] { sell->Close(); });
  OnClick(hud, "bagSellNowButton", [sell] { sell->SellOres(); });
  OnClick(hud, "bagAuctionButton", [sell] { sell->PutUpForAuction(); });
  parts.auction = auction;
  parts.bagSell = sell;
  return parts;
}

}  // namespace scenes
