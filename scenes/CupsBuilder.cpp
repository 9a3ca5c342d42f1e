/*
 * Assembles the cups game from JSON onto a table already in the scene and connects it to the flow,
 * the player and the HUD. BuildCups first checks that the objects it depends on exist, then adds
 * the controller, which the cups and the bet button point back to. Cups join the controller's list
 * in data order, and the ball's cup is picked from that list, so this has to follow the cup loop.
 * A cup that can't be found is left out and the rest is still built.
 */
#include "scenes/CupsBuilder.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Button.h"
#include "game/Layers.h"
#include "game/flow/FlowManager.h"
#include "game/minigames/GuessBallControl.h"
#include "game/player/PlayerDigger.h"
#include "game/prison/ClickAbleObj.h"
#include "scenes/Hud.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"
#include "scenes/Usable.h"

#include <glm/gtc/quaternion.hpp>

#include <string>

namespace scenes {
namespace {

using nlohmann::json;
using engine::render::Mesh;

// Makes an empty object that only carries a transform. Its parent is the cup's root and not the
// moving body, so the pose stays put when the body is lifted.
engine::Transform* Pose(engine::Scene& scene, const std::string& name, engine::GameObject* cup, const json& pose) {
  auto* o = scene.CreateObject(name, cup);
  o->transform().SetLocalPosition(Vec3(pose, "at", glm::vec3(0.f)));
  o->transform().SetLocalRotation(glm::quat(glm::radians(Vec3(pose, "euler", glm::vec3(0.f)))));
  return &o->transform();
}

std::vector<game::LevelGuessBall> Levels(const json& list) {
  std::vector<game::LevelGuessBall> out;
  if (list.is_array())
    for (const json& l : list) {
      game::LevelGuessBall lv;
      lv.swapCount = Value<int>(l, "swapCount", lv.swapCount);
      lv.swapDur = Value<float>(l, "swapDur", lv.swapDur);
      lv.priceBet = Value<int>(l, "priceBet", lv.priceBet);
      // The duration test is negated so that NaN is refused too. Zero passes for each of the three
      // values.
      if (lv.swapCount < 0 || !(lv.swapDur >= 0) || lv.priceBet < 0) {
        engine::log::Warn("scene data: cups level {} ({} swaps of {} s, bet {}) is out of range; skipped", out.size(),
                          lv.swapCount, lv.swapDur, lv.priceBet);
        continue;
      }
      out.push_back(lv);
    }
  // Also reached when the data is not a list. The controller therefore always gets at least one
  // level, here with LevelGuessBall's own defaults.
  if (out.empty()) {
    engine::log::Warn("scene data: the cups game has no usable level; one of 3 swaps of 0.5 s for a bet of 5");
    out.push_back({});
  }
  return out;
}

}  // namespace

void BuildCups(engine::Scene& scene) { BuildCups(scene, LoadData("cups.json")); }

void BuildCups(engine::Scene& scene, const json& data) {
  const std::string tablePath = Value<std::string>(data, "table", "Canteen/CupsTable");
  auto* table = scene.Find(tablePath);
  auto* flow = scene.FindObjectOfType<game::FlowManager>();
  auto* screen = scene.Find("UiPlaying");
  if (!table || !flow || !screen) {
    engine::log::Error("gameplay scene: no '{}', flow director or UiPlaying screen; the cups game is left out", tablePath);
    return;
  }
  MakeUsable(*table);  // before the cups exist: the table's box holds the table alone
  auto* game = table->AddComponent<game::GuessBallControl>();
  game->col = table->GetComponent<engine::physics::Collider>();
  game->zMidPoint = Value<float>(data, "zMidPoint", game->zMidPoint);
  game->levels = Levels(data.value("levels", json::array()));

  const json& look = data.value("cup", json::object());
  const float radius = Value<float>(look, "radius", 0.06f), height = Value<float>(look, "height", 0.13f);
  const float timeAnim = Value<float>(data, "timeAnim", 0.5f);
  engine::Material* cupMat = NewMaterial(scene, "", Vec4(look, "color", {0.8f, 0.15f, 0.12f, 1}), 0);
  engine::Material* rimMat = NewMaterial(scene, "", Vec4(look, "rim", {0.95f, 0.9f, 0.85f, 1}), 0);
  const json& ballLook = data.value("ball", json::object());
  const float ballRadius = Value<float>(ballLook, "radius", 0.03f);
  engine::Material* ballMat = NewMaterial(scene, "", Vec4(ballLook, "color", {0.95f, 0.85f, 0.2f, 1}), 0);
  const int withBall = Value<int>(ballLook, "under", 1);

  const json names = data.value("cups", json::array());
  for (const json& n : names) {
    // An entry that is not a string becomes an empty path and is then handled like a cup that was
    // not found.
    std::string path = n.is_string() ? n.get<std::string>() : std::string();
    auto* root = path.empty() ? nullptr : scene.Find(path);
    if (!root) {
      engine::log::Error("scene data: cups game cup '{}' is not in the canteen; it is left out", path);
      continue;
    }
    auto* cup = root->AddComponent<game::Cup>();
    cup->control = game;
    cup->timeAnim = timeAnim;
    auto* body = MeshObject(scene, path + "/Body", root, Mesh::Cylinder(radius, height, 16), cupMat);
    auto* rim = MeshObject(scene, path + "/Body/Rim", body, Mesh::Cylinder(radius * 1.08f, height * 0.12f, 16), rimMat);
    // The rim is 0.12 of the height thick, so a middle at -0.44 puts its lower face at -0.5, level
    // with the body's. At height 0.13 it spans -0.065 to -0.0494.
    rim->transform().SetLocalPosition({0, -height * 0.44f, 0});
    body->transform().SetLocalPosition({0, height * 0.5f, 0});
    // The poses are of the body's middle, so they are lifted by half its height too.
    cup->transUp = Pose(scene, path + "/Up", root, data.value("up", json::object()));
    cup->transDown = Pose(scene, path + "/Down", root, data.value("down", json::object()));
    cup->transUp->SetLocalPosition(cup->transUp->localPosition() + glm::vec3(0, height * 0.5f, 0));
    cup->transDown->SetLocalPosition(cup->transDown->localPosition() + glm::vec3(0, height * 0.5f, 0));
    cup->objCup = &body->transform();
    body->transform().SetLocalPosition(cup->transDown->localPosition());
    body->layer = game::layers::kInteractable;
    auto* box = body->AddComponent<engine::physics::BoxCollider>();
    // A little wider than the rim: radius 0.06 gives a box 0.132 across, against 0.1296 for the
    // rim.
    box->SetSize({radius * 2.2f, height, radius * 2.2f});
    box->SetTrigger(true);  // pressed, never bumped into
    // Starts disabled, so the box is out of use until something enables it through the cup's col.
    box->SetEnabled(false);
    cup->col = box;
    auto* press = body->AddComponent<game::ClickAbleObj>();
    press->act = [cup] { cup->OnPressed(); };
    game->cups.push_back(cup);
  }
  // The index counts from 0 over the cups that were built, not over the names in the data. If the
  // second of three names was skipped, 1 means the third. A negative or too large index leaves the
  // game without a ball.
  if (withBall >= 0 && withBall < static_cast<int>(game->cups.size())) {
    game::Cup* cup = game->cups[static_cast<size_t>(withBall)];
    cup->isHasBall = true;
    // The ball hangs from the cup's root, beside the body, so lifting the body uncovers it while
    // moving the root carries both. Raised by its own radius, it rests on the root's origin.
    auto* ball = MeshObject(scene, cup->gameObject()->name + "/Ball", cup->gameObject(), Mesh::Sphere(ballRadius, 12, 8), ballMat);
    ball->transform().SetLocalPosition({0, ballRadius, 0});
    ball->SetActive(false);  // on the table only while the game is played
    game->cupsObj = ball;
  } else {
    engine::log::Error("scene data: the ball is under cup {} of {}; there is no ball", withBall, game->cups.size());
  }

  const json& sign = data.value("sign", json::object());
  auto* signObj = scene.CreateObject(tablePath + "/Sign", table);
  signObj->transform().SetLocalPosition(Vec3(sign, "at", {0, 1.4f, 0}));
  auto* text = signObj->AddComponent<engine::render::WorldText>();
  text->text = Value<std::string>(sign, "text", "CUPS");
  text->size = Value<float>(sign, "size", 0.12f);
  text->color = Vec4(sign, "color", {1, 0.9f, 0.4f, 1});
  flow->textBet = signObj;

  // BuildDigging is what adds the PlayerDigger, so it has to run first for these spots to be set.
  // Both are children of the table, so their positions are relative to it and turn with it.
  if (auto* digger = scene.FindObjectOfType<game::PlayerDigger>()) {
    auto spot = [&](const char* name, glm::vec3 at) {
      auto* s = scene.CreateObject(tablePath + "/" + name, table);
      s->transform().SetLocalPosition(at);
      return &s->transform();
    };
    digger->posStandPlaying = spot("PlayStand", Vec3(data, "stand", {0, 0, -0.9f}));
    digger->posLookPlaying = spot("PlayLook", Vec3(data, "look", {0, 0.8f, 0}));
  }

  Hud hud;
  hud.Build(scene, screen, data.value("hud", json::array()));
  // These lookups need the Build call above, and the names must match those in the "hud" data.
  // Only the button is checked for null, because it is used right here while the others are just
  // stored.
  game->uiBtns = hud.Node("CupsBet");
  game->uiWin = hud.Node("CupsWin");
  game->uiLose = hud.Node("CupsLose");
  game->priceTxt = hud.Part<engine::ui::Text>("betText");
  if (auto* b = hud.Part<engine::ui::Button>("betButton")) b->onClick.AddListener([game] { game->Bet(); });
}

}  // namespace scenes
