/*
 * Takes a snapshot of the running game as one JSON object. It goes through the game's singletons
 * and the active scene's objects, reads their state and adds a section for each piece that exists;
 * a missing piece mostly leaves its keys out instead of giving nulls. Upgrade levels come straight
 * from the preference store, so they appear even without a scene.
 */
#include "app/lib/Summary.h"
#include "app/lib/PlayStats.h"
#include "game/missions/MissionManager.h"

#include "engine/prefs/PrefStore.h"
#include "game/flow/FlowManager.h"
#include "game/minigames/GuessBallControl.h"
#include "game/minigames/Ball.h"
#include "game/underground/ItemPickup.h"
#include "game/npc/Guard.h"
#include "game/npc/Prisoner.h"
#include "game/state/Param.h"
#include "game/state/CurrencyManager.h"
#include "game/player/CameraLook.h"
#include "game/player/MovementController.h"
#include "engine/terrainkit/TerrainKit.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/ToiletDirt.h"
#include "game/prison/Triggers.h"
#include "game/state/EnergyManager.h"
#include "game/trade/TableSell.h"
#include "game/trade/AuctionManager.h"
#include "game/underground/Breakable.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/RandomObjectSpawner.h"
#include "services/config/RemoteConfigController.h"
#include "services/analytics/Analytics.h"
#include "services/AdsManager.h"

#include <nlohmann/json.hpp>

namespace app {

nlohmann::json BuildSummary(const engine::Runtime& rt, double seconds) {
  // Starts as JSON null; the first assignment by key turns it into an object.
  nlohmann::json s;
  s["seconds"] = seconds;
  s["frames"] = rt.time.frameCount;
  s["scene"] = rt.activeScene() ? rt.activeScene()->name() : "";
  // The finished chain and the empty list are tested before the lookup, because in those cases
  // indexMission has no element to point at.
  if (auto* m = game::MissionManager::instance) {
    // Past the last lesson there is no type: the chain is over.
    const game::MissionItem* item = m->chainFinished() || m->missionItems.empty()
                                        ? nullptr
                                        : &m->missionItems[static_cast<size_t>(m->indexMission)];
    s["mission"] = {{"index", m->indexMission}, {"type", item ? std::string(engine::NameOf(item->type)) : "done"}};
  }
  if (auto* f = game::FlowManager::instance) {
    s["day"] = f->dayCount;
    s["clock"] = f->timeText ? f->timeText->text : "";
    s["isDay"] = f->isDay;
    // currentTimeEvent is reported only while isCountingEvent is set; at other times the event
    // reads none.
    s["event"] = f->isCountingEvent ? std::string(engine::NameOf(f->currentTimeEvent)) : "none";
    s["eventLabel"] = f->timeEventText ? f->timeEventText->text : "";
    s["busted"] = f->isBusted;
    s["reasonDie"] = std::string(engine::NameOf(f->reasonDie));
    s["sodas"] = f->numSoda;
    // The flow holds its guard under a more general type, so the cast picks out a Guard. With no
    // guard, or one of another kind, the three guard keys are absent.
    if (auto* g = dynamic_cast<const game::Guard*>(f->guard.get())) {
      s["guard"] = std::string(engine::NameOf(g->currentState));
      s["guardPresent"] = g->gameObject()->activeInHierarchy();
      glm::vec3 p = g->transform()->position();
      s["guardAt"] = {p.x, p.y, p.z};
    }
    // Made an array up front, so that with no prisoner present the report holds [] and not null.
    // Prisoners who are not present are left out.
    nlohmann::json people = nlohmann::json::array();
    for (auto* goer : f->prisoners)
      if (auto* p = dynamic_cast<const game::Prisoner*>(goer); p && p->IsPresent()) {
        glm::vec3 at = p->transform()->position();
        people.push_back({{"name", p->gameObject()->name}, {"state", std::string(engine::NameOf(p->currntState))},
                          {"at", {at.x, at.y, at.z}}});
      }
    s["prisoners"] = people;
  }
  {
    // The saved level of each upgrade track, under the key's track name.
    nlohmann::json up = nlohmann::json::object();
    auto& prefs = engine::Prefs();
    // The prisoners' tracks and the panel's share some keys (shovel, bag); each key is read once.
    auto add = [&](auto track) {
      // NameOf gives the key in the report and UpdateKey the key in the store; a track that was
      // never saved reads as level 0.
      std::string name(engine::NameOf(track));
      if (!up.contains(name)) up[name] = prefs.GetInt(game::Param::UpdateKey(track), 0);
    };
    using U = game::UpdateThingsType;
    // The loop index is cast straight to the enum, which relies on the values running from 0
    // without gaps. The second loop does the same.
    for (size_t i = 0; i < engine::EnumCount<U>(); ++i)
      if (auto t = static_cast<U>(i); t != U::fill_energy && t != U::none) add(t);  // never saved
    using P = game::TypeThings;
    for (size_t i = 0; i < engine::EnumCount<P>(); ++i)
      if (auto t = static_cast<P>(i); t != P::drill) add(t);  // the drill is one flag, below
    up["drillUnlocked"] = prefs.GetInt("drillUnlocked", 0);
    s["upgrades"] = up;
  }
  if (auto* scene = rt.activeScene()) {
    // The hoop's baskets this run; the ores laid by hand collected so far, of how many.
    if (auto* ball = scene->FindObjectOfType<game::Ball>()) s["baskets"] = ball->baskets;
    int laid = 0, taken = 0;
    // Each object found adds to laid and only a collected one to taken, so 10 ores with 3 picked
    // up give collected 3, of 10.
    for (auto* o : scene->FindObjectsOfType<game::ItemPickSetup>()) ++laid, taken += o->IsCollected() ? 1 : 0;
    s["laidOres"] = {{"collected", taken}, {"of", laid}};
  }
  // Present in each report, with zeros for the pieces that do not exist, unlike the sections
  // around it.
  s["stats"] = ToJson(ReadPlayStats(rt));
  if (auto* c = game::CurrencyManager::Instance) {
    s["money"] = c->currentMoney;
    s["dollars"] = c->currentDollar;
  }
  if (auto* scene = rt.activeScene())
    if (auto* move = scene->FindObjectOfType<game::MovementController>()) {
      glm::vec3 p = move->transform()->position();
      s["player"] = {p.x, p.y, p.z};
      // Without a character controller the player counts as not grounded.
      s["grounded"] = move->m_CharacterController && move->m_CharacterController->isGrounded();
      s["depth"] = move->depth;
      if (auto* look = move->gameObject()->GetComponent<game::CameraLook>()) {
        s["yaw"] = look->currentHorizontalRot;
        s["pitch"] = look->currentVerticalRot;
      }
    }
  // The digger, the bag and the spawner are reached through statics, yet they are reported only
  // with an active scene, just as ReadPlayStats does for the depth.
  if (auto* scene = rt.activeScene()) {
    if (auto* d = game::PlayerDigger::instance) {
      s["tool"] = std::string(engine::NameOf(d->curTool));
      s["strikes"] = d->strikes;
    }
    int broken = 0;
    for (auto* w : scene->FindObjectsOfType<game::Breakable>()) broken += w->broke ? 1 : 0;
    s["wallsBroken"] = broken;
    if (auto* t = scene->FindObjectOfType<game::ToiletDirt>()) s["toiletDirt"] = t->count;
    if (auto* kit = scene->FindObjectOfType<engine::terrainkit::TerrainKit>())
      s["terrainChunksEdited"] = kit->field().EditedChunkCount();
    if (auto* inside = scene->FindObjectOfType<game::TriggerInside>()) s["playerInCell"] = inside->isInside;
    if (auto* bag = game::InventoryManager::Instance) {
      // Starts as an object, and kinds with a count of 0 are dropped, so an emptied bag shows {}
      // and not null or a row of zeros.
      nlohmann::json kinds = nlohmann::json::object();
      for (auto& [kind, n] : bag->oreInventory)
        if (n != 0) kinds[std::string(engine::NameOf(kind))] = n;
      s["bag"] = {{"count", bag->currentCount}, {"capacity", bag->totalCapacity}, {"kinds", kinds}};
    }
    if (auto* table = scene->FindObjectOfType<game::TableSell>())
      s["table"] = {{"count", table->objs.size()}, {"price", table->GetPrice()}};
    if (auto* spawner = game::RandomObjectSpawner::Instance) s["spawnedLive"] = spawner->liveCount();
    if (auto* cups = scene->FindObjectOfType<game::GuessBallControl>())
      s["cups"] = {{"level", cups->indexLevel}, {"bets", cups->bets}, {"wins", cups->wins}};
    if (auto* auction = scene->FindObjectOfType<game::AuctionManager>())
      s["auction"] = {{"lots", auction->itemsData.items.size()}, {"pending", auction->Pending()}, {"paid", auction->paidThisRun}};
  }
  // Adding 0.5 before the cast rounds to the nearest millisecond: 183.6 becomes 184, where a bare
  // cast would give 183.
  if (auto* c = services::config::RemoteConfigController::instance)
    s["config"] = {{"source", c->source}, {"fetchMs", static_cast<long long>(c->fetchMs + 0.5)}};
  if (auto* e = game::EnergyManager::Instance) {
    s["energy"] = e->currentEnergy;
    s["energyMax"] = e->maxEnergy;
  }
  // counts() is called once, so the four figures come from the same reading.
  if (auto* a = services::analytics::Analytics::Instance) {
    auto c = a->counts();
    s["analytics"] = {{"queued", c.queued}, {"sent", c.sent}, {"dropped", c.dropped}, {"refused", c.refused}};
  }
  if (auto* ads = services::AdsManager::instance) {
    const services::AdCounts& n = ads->counts();
    s["ads"] = {{"set", ads->networkSet()},
                {"shown", {{"interstitial", n.interstitial}, {"rewarded", n.rewarded}, {"appOpen", n.appOpen},
                               {"banner", n.banner}, {"native", n.native}}},
                {"rewards", n.rewards},
                {"revenue", n.revenue},
                {"billboards", n.billboards}};
    // Has to follow the assignment above, which replaces the whole ads object and would wipe out
    // anything put there earlier.
    ads->AddToSummary(s["ads"]);
  }
  return s;
}

}  // namespace app
