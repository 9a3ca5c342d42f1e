#pragma once
// Builds the auction and the bag-sell panel into the gameplay scene from
// assets/data/auction.json: the two HUD buttons (SELL beside the bag's count, AUCTION beside
// UPGRADES), both panels, their row templates ("auctionRow", "bagSellRow": node lists built
// afresh under the rows' parent for each row), the auction's terms (price factor and lot time,
// in general and per ore kind) and the AuctionManager and SellUIManager with every button
// wired. The clock both panels stop while open is the scene's FlowManager, looked up when they
// open; call it after the managers the panels link to exist (the links are bound at activation).
#include "engine/core/Scene.h"

#include <nlohmann/json_fwd.hpp>

namespace game {
class AuctionManager;
class SellUIManager;
}  // namespace game

namespace scenes {

struct AuctionParts {
  game::AuctionManager* auction = nullptr;
  game::SellUIManager* bagSell = nullptr;
};

// Nothing is built when `canvas` is null (logged).
AuctionParts BuildAuction(engine::Scene& scene, engine::GameObject* canvas);
AuctionParts BuildAuction(engine::Scene& scene, engine::GameObject* canvas, const nlohmann::json& data);

}  // namespace scenes
