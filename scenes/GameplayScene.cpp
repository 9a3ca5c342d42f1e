/*
 * Assembles the gameplay scene, mostly from gameplay.json: sky, cell block with its static
 * colliders, HUD, player with camera, manager objects, and then the pieces made by other builders.
 * BuildGameplay runs once from top to bottom and its order matters, since later steps use objects
 * that earlier ones made. The HUD is built early, and the components take their widgets from it by
 * node name, while links between components are pointers or callbacks set here. The helpers before
 * it turn spawn lists into levels, make ores on demand for the spawner, and wire sound and
 * settings.
 */
#include "scenes/GameplayScene.h"
#include "scenes/WorldFx.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Ui.h"
#include "engine/render/Camera.h"
#include "game/AutoHidePanel.h"
#include "game/Layers.h"
#include "game/player/CameraLook.h"
#include "game/prison/InteractObjs.h"
#include "game/player/MovementController.h"
#include "ui/ButtonHold.h"
#include "ui/HoldButton.h"
#include "game/boot/GamePlayManager.h"
#include "game/flow/FlowManager.h"
#include "game/missions/MissionManager.h"
#include "scenes/MissionBuilder.h"
#include "scenes/PopupsBuilder.h"
#include "game/state/CurrencyManager.h"
#include "game/state/EnergyManager.h"
#include "game/trade/TableSell.h"
#include "game/underground/InventoryManager.h"
#include "game/underground/RandomObjectSpawner.h"
#include "audio/AudioSetup.h"
#include "engine/ui/Slider.h"
#include "scenes/BallBuilder.h"
#include "scenes/BillboardBuilder.h"
#include "scenes/CellBlock.h"
#include "scenes/DiggingBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "scenes/Hud.h"
#include "scenes/LifeWiring.h"
#include "scenes/UiAdsWiring.h"
#include "scenes/RunAndSodaBuilder.h"
#include "scenes/CupsBuilder.h"
#include "scenes/UpgradePanelBuilder.h"
#include "scenes/AuctionBuilder.h"
#include "scenes/Usable.h"
#include "scenes/OreMeshes.h"
#include "scenes/StaticColliders.h"
#include "ui/HelpOverlay.h"
#include "ui/SettingsManager.h"
#include "ui/SettingsPanel.h"
#include "ui/Switch.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneData.h"
#include "ui/SaveAlert.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <map>

namespace scenes {
namespace {

using nlohmann::json;

// Turns a JSON list of type and count into spawn entries. Anything but an array gives an empty
// level, an entry with an unknown type is logged and dropped, and one without a count is kept with
// 0.
game::DataLevel Level(const json& entries) {
  game::DataLevel level;
  if (!entries.is_array()) return level;
  for (const json& e : entries) {
    auto kind = engine::ParseEnum<game::ObjectType>(Value<std::string>(e, "type", ""));
    if (!kind) {
      engine::log::Warn("scene data: spawn entry {} names no ore kind; skipped", e.dump());
      continue;
    }
    level.objects.push_back({*kind, Value<int>(e, "count", 0)});
  }
  return level;
}

// One material per ore kind, made the first time a kind is seen.
engine::Material* OreMaterial(engine::Scene& scene, game::ObjectType kind) {
  // Does not create the holder, so without one the ore gets a null material. BuildGameplay adds
  // SceneAssets as its first object, well before the spawner can ask for an ore.
  auto* assets = scene.FindObjectOfType<SceneAssets>();
  if (!assets) return nullptr;
  std::string name = "ore_" + std::string(engine::NameOf(kind));
  if (auto* m = assets->Find(name)) return m;
  auto* m = assets->Add(std::make_unique<engine::Material>("lit"), name);
  m->SetColor("_Color", OreColor(kind));
  return m;
}

// A pooled ore: its mesh, a trigger box the interaction ray reaches, and its collect part.
game::ItemCollect* MakeOre(engine::Scene& scene, game::ObjectType kind, glm::vec3 pos, engine::Transform* parent) {
  auto* o = scene.CreateObject(std::string("Ore_") + std::string(engine::NameOf(kind)),
                               parent ? parent->gameObject() : nullptr);
  // Set after the parent is attached and through SetPosition, not SetLocalPosition, so pos is a
  // world position even under a parent.
  o->transform().SetPosition(pos);
  o->layer = game::layers::kInteractable;
  auto* box = o->AddComponent<engine::physics::BoxCollider>();
  box->SetSize(glm::vec3(0.3f));
  box->SetTrigger(true);  // reached by the interaction ray, never in the way of the body
  auto* c = o->AddComponent<game::ItemCollect>();
  // The collect part needs its kind to know what it yields and its collider to belong to the same
  // object; both are set before the pointer goes back to the spawner.
  c->oreType = kind;
  c->col = box;
  auto* mr = o->AddComponent<engine::render::MeshRenderer>();
  mr->mesh = OreMesh(kind);
  mr->material = OreMaterial(scene, kind);
  return c;
}


// Relies on a naming rule in the HUD data: the switch "fxToggle" has its two images in nodes
// "fxToggleOn" and "fxToggleOff". A null switch is accepted, so callers need not check.
void Bind(game::Switch* sw, const Hud& hud, const std::string& name) {
  if (!sw) return;
  sw->onImg = hud.Part<engine::ui::Image>(name + "On");
  sw->offImg = hud.Part<engine::ui::Image>(name + "Off");
}

// The same kind of naming rule: "musicSlider" finds its parts as "musicSliderFill" and
// "musicSliderHandle". Gives null when the slider itself is not in the HUD.
engine::ui::Slider* SliderOf(const Hud& hud, const std::string& name) {
  auto* s = hud.Part<engine::ui::Slider>(name);
  if (!s) return nullptr;
  s->fillImage = hud.Part<engine::ui::Image>(name + "Fill");
  s->handleRect = hud.Part<engine::ui::RectWidget>(name + "Handle");
  return s;
}

// The sound of the scene, every piece that plays it, and the settings panel that governs it.
void WireSoundAndSettings(engine::Scene& scene, const Hud& hud, engine::GameObject* playerObj, game::FlowManager* flow) {
  // The player must already carry its MovementController and CameraLook, and flow must not be
  // null, because all three are linked below.
  auto audio = game::BuildAudio(scene, playerObj);
  game::AudioControl* ac = audio.control;
  // Replaces the "footsteps" number read from the data earlier: the count must match the clips
  // that were really loaded, since the controller chooses among that many.
  if (auto* move = scene.FindObjectOfType<game::MovementController>())
    move->m_FootStepSounds = static_cast<int>(ac->footstepClips.size());

  auto* fx = hud.Part<game::Switch>("fxToggle");
  auto* mu = hud.Part<game::Switch>("musicToggle");
  Bind(fx, hud, "fxToggle");
  Bind(mu, hud, "musicToggle");
  // The link runs both ways: the control sets the switches through this callback, and the switches
  // call TurnSound and TurnMusic through their events. Either switch may be absent from the HUD,
  // hence the checks.
  ac->syncToggles = [fx, mu](bool soundOn, bool musicOn) {
    if (fx) fx->IsOn(soundOn);
    if (mu) mu->IsOn(musicOn);
  };
  if (fx) {
    fx->onEvent.AddListener([ac] { ac->TurnSound(true); });
    fx->offEvent.AddListener([ac] { ac->TurnSound(false); });
  }
  if (mu) {
    mu->onEvent.AddListener([ac] { ac->TurnMusic(true); });
    mu->offEvent.AddListener([ac] { ac->TurnMusic(false); });
  }

  // On an object of its own that is always active: the volumes apply from the first frame.
  auto* settingsObj = scene.CreateObject("Settings");
  // The component sits here while its sliders are nodes of the HUD, so hiding the panel does not
  // switch off the object that applies the volumes.
  auto* volumes = settingsObj->AddComponent<game::SettingsManager>();
  volumes->musicSlider = SliderOf(hud, "musicSlider");
  volumes->sfxSlider = SliderOf(hud, "sfxSlider");
  volumes->saveButton = hud.Part<engine::ui::Button>("saveButton");

  auto* panel = settingsObj->AddComponent<game::SettingsPanel>();
  // The visible panel is a separate HUD node; the component that opens and closes it stays on the
  // active Settings object and can still react while the node is hidden.
  panel->panel = hud.Node("SettingsPanel");
  panel->lookSlider = SliderOf(hud, "lookSlider");
  panel->invertYToggle = hud.Part<game::Switch>("invertYToggle");
  Bind(panel->invertYToggle, hud, "invertYToggle");
  auto* look = playerObj->GetComponent<game::CameraLook>();
  // One sensitivity value is used for both axes, which replaces the pair read from the data.
  // OnChangeSettings comes last so that it sees the new values.
  panel->applyLook = [look](float sensitivity, bool invertY) {
    if (!look) return;
    look->m_Sensitivity = {sensitivity, sensitivity};
    look->m_InvertY = invertY;
    look->OnChangeSettings();
  };
  // Writes the same field that the "flow" data filled, so the player's setting takes over once it
  // is applied.
  panel->setClock = [flow](float m) { flow->gameTimeMultiplier = m; };
  if (auto* open = hud.Part<engine::ui::Button>("settingsButton")) open->onClick.AddListener([panel] { panel->Open(); });
  if (auto* close = hud.Part<engine::ui::Button>("closeSettings")) close->onClick.AddListener([panel] { panel->Close(); });
}

}  // namespace

void BuildGameplay(engine::Scene& scene) {
  json data = LoadData("gameplay.json");

  // Comes first because materials are owned here and everything after may ask for one.
  auto* assetsObj = scene.CreateObject("SceneAssets");
  auto* assets = assetsObj->AddComponent<SceneAssets>();
  auto* sky = assets->Add(std::make_unique<engine::Material>("sky"));
  sky->SetFloat("_time", Value<float>(data.value("sky", json::object()), "dayTime", 0.5f));
  // A global pointer to a material that this scene's assets own, so it is valid only as long as
  // they are.
  engine::RenderSettings::skybox = sky;

  // Plain boxes from the data, without a mesh. An entry may leave out any key: it then becomes an
  // untagged one-metre cube at the origin.
  for (const json& c : data.value("colliders", json::array())) {
    auto* o = scene.CreateObject(Value<std::string>(c, "name", "Collider"));
    o->tag = Value<std::string>(c, "tag", "Untagged");
    o->transform().SetPosition(Vec3(c, "center", glm::vec3(0.f)));
    o->AddComponent<engine::physics::BoxCollider>()->SetSize(Vec3(c, "size", glm::vec3(1.f)));
  }

  BuildCellBlock(scene, LoadData("cellblock.json"));
  {
    // Colliders for every static piece built so far (the cell block), before anything moves.
    int colliders = 0;
    // The roots are gathered first, so that AddStaticColliders never runs while the loop is still
    // walking scene.objects(). Objects created further down, such as the player and the ores, are
    // not part of this pass and get their own colliders.
    std::vector<engine::GameObject*> roots;
    for (auto& o : scene.objects())
      if (!o->parent()) roots.push_back(o.get());
    for (auto* r : roots) colliders += AddStaticColliders(*r);
    engine::log::Info("cell block: {} static colliders", colliders);
  }

  auto* canvasObj = scene.CreateObject("Canvas");
  canvasObj->AddComponent<engine::ui::Canvas>();
  canvasObj->AddComponent<engine::ui::EventSystem>();
  // Serves as a lookup by node name for the rest of the function. Lookups of names the data does
  // not define give null, which is why many of the links below are guarded.
  Hud hud;
  hud.Build(scene, canvasObj, data.value("hud", json::array()));
  // The stick is two nodes in the data, and the base needs to know its knob in order to move it.
  // The base node must be a Joystick.
  if (auto* base = hud.Node("JoystickBase"))
    if (auto* knob = hud.Node("JoystickKnob"))
      base->GetComponent<engine::ui::Joystick>()->knob = knob->GetComponent<engine::ui::RectWidget>();

  const json& pl = data.value("player", json::object());
  auto* playerObj = scene.CreateObject("Player");
  playerObj->tag = "Player";
  playerObj->layer = game::layers::kPlayer;
  playerObj->transform().SetPosition(Vec3(pl, "spawn", glm::vec3(0.f)));
  playerObj->transform().SetEulerAngles({0, Value<float>(pl, "yaw", 0.f), 0});
  auto* cc = playerObj->AddComponent<engine::physics::CharacterController>();
  // The height is set before the centre, which is computed from it: 1.8 gives a centre at 0.9, so
  // the capsule stands on the origin instead of being sunk halfway into the floor.
  cc->SetHeight(Value<float>(pl, "height", 1.8f));
  cc->SetRadius(Value<float>(pl, "radius", 0.35f));
  cc->SetCenter({0, cc->height() * 0.5f, 0});  // the body's origin is at its feet
  cc->stepOffset = Value<float>(pl, "stepOffset", cc->stepOffset);
  cc->slopeLimit = Value<float>(pl, "slopeLimit", cc->slopeLimit);
  // The cell block's camera (its lens settings come from its data) rides on the player's head.
  auto* cameraObj = scene.Find("Main Camera");
  if (!cameraObj) cameraObj = scene.CreateObject("Main Camera");
  cameraObj->transform().SetParent(&playerObj->transform(), false);
  cameraObj->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  cameraObj->tag = "MainCamera";
  auto* camera = cameraObj->GetComponent<engine::render::Camera>();
  if (!camera) camera = cameraObj->AddComponent<engine::render::Camera>();
  cameraObj->transform().SetLocalPosition({0, Value<float>(pl, "camStandY", 1.6f), 0});
  auto* move = playerObj->AddComponent<game::MovementController>();
  move->m_Camera = &cameraObj->transform();
  // From here on the component's current value is the fallback for each key, so the data needs to
  // name only what differs from the class defaults.
  move->m_RunSpeed = Value<float>(pl, "runSpeed", move->m_RunSpeed);
  move->m_WalkSpeed = Value<float>(pl, "walkSpeed", move->m_WalkSpeed);
  move->m_Gravity = Value<float>(pl, "gravity", move->m_Gravity);
  move->m_CrouchHeight = Value<float>(pl, "crouchHeight", move->m_CrouchHeight);
  move->m_StandHeight = Value<float>(pl, "standHeight", move->m_StandHeight);
  move->m_CrouchDelay = Value<float>(pl, "crouchDelay", move->m_CrouchDelay);
  // The same key also placed the camera above; both must agree, or the view would jump when the
  // controller first sets the standing height.
  move->m_CamStandY = Value<float>(pl, "camStandY", move->m_CamStandY);
  move->m_CamCrouchY = Value<float>(pl, "camCrouchY", move->m_CamCrouchY);
  move->groundHeight = Value<float>(pl, "groundHeight", move->groundHeight);
  move->m_FootStepSounds = Value<int>(pl, "footsteps", move->m_FootStepSounds);
  move->SpeedChangeRate = Value<float>(pl, "speedChangeRate", move->SpeedChangeRate);
  if (auto* o = hud.Node("JoystickBase")) move->m_Joystick = o->GetComponent<engine::ui::Joystick>();
  if (auto* o = hud.Node("jetPack")) move->jetPack = o->GetComponent<game::ButtonHold>();
  move->heightText = hud.Part<engine::ui::Text>("DepthText");
  // Looking is a separate component from walking, but both hold the same camera transform, so the
  // pitch and the crouch height act on one object.
  auto* look = playerObj->AddComponent<game::CameraLook>();
  const json& lk = pl.value("look", json::object());
  look->m_CameraTransform = &cameraObj->transform();
  look->m_Sensitivity = Vec2(lk, "sensitivity", look->m_Sensitivity);
  look->m_TopClamp = Value<float>(lk, "topClamp", look->m_TopClamp);
  look->m_BottomClamp = Value<float>(lk, "bottomClamp", look->m_BottomClamp);
  look->smoothTime = Value<float>(lk, "smoothTime", look->smoothTime);
  auto* interact = playerObj->AddComponent<game::InteractObjs>();
  interact->mainCam = camera;
  interact->oreLayer = game::layers::kRayMask;
  // The layer that MakeOre gives its ores; an object meant to be used must be on it to be found by
  // this component.
  interact->interactableLayer = game::layers::kInteractable;
  // Touches arrive at the look component, which passes them on here, so the two share one source
  // of input and need no knowledge of each other's type.
  look->interactObjs = [interact](const engine::input::Touch& t) { interact->InteractObjNow(t); };

  auto* uiObj = scene.CreateObject("UIManager");
  auto* ui = uiObj->AddComponent<game::UIManager>();
  using engine::ui::Text;
  ui->cross = hud.Node("cross");
  ui->fillImage = hud.Part<engine::ui::Image>("fillImage");
  ui->crosshairUI = hud.Part<engine::ui::RectWidget>("crosshairUI");
  ui->digButton = hud.Part<game::ButtonHold>("digButton");
  ui->breakButton = hud.Part<game::ButtonHold>("breakButton");
  ui->collectButton = hud.Part<engine::ui::Button>("collectButton");
  ui->openButton = hud.Part<game::HoldButton>("openButton");
  ui->collectText = hud.Part<engine::ui::Text>("collectText");
  ui->openText = hud.Part<engine::ui::Text>("openText");
  // Works only after fillImage has been looked up above. The hold button and the UIManager then
  // drive the same ring image.
  if (ui->openButton) ui->openButton->fillImage = ui->fillImage;
  ui->sellUi = hud.Node("SellUi");
  ui->sellPriceText = hud.Part<Text>("SellPriceText");
  ui->sellItemsText = hud.Part<Text>("SellItemsText");
  ui->buyUi = hud.Node("BuyUi");
  ui->buyNameText = hud.Part<Text>("BuyNameText");
  ui->buyPriceText = hud.Part<Text>("BuyPriceText");
  ui->buyDescriptionText = hud.Part<Text>("BuyDescriptionText");
  ui->busted = hud.Node("Busted");
  ui->bustedText = hud.Part<Text>("BustedText");
  ui->sellDonePrice = hud.Part<Text>("SellDonePrice");
  // AutoHidePanel is added here because the HUD data only creates the node; the UIManager then
  // holds the component instead of the node.
  if (auto* pop = hud.Node("SellDonePop")) ui->sellDonePop = pop->AddComponent<game::AutoHidePanel>();
  ui->oreNameText = hud.Part<Text>("OreNameText");
  if (auto* pop = hud.Node("OreInfoPanel")) ui->oreInfoPanel = pop->AddComponent<game::AutoHidePanel>();
  ui->notice = hud.Node("Notice");
  ui->numSodaText = hud.Part<engine::ui::Text>("SodaText");
  ui->popupRate = hud.Node("PopupRate");
  if (auto* panelObj = hud.Node("PanelEvent")) {
    auto* panel = panelObj->AddComponent<game::PanelEvent>();
    panel->panelMain = hud.Node("PanelMain");
    panel->panelAdd = hud.Node("PanelAdd");
    // Both parts come in from the left edge, the countdown's side of the screen.
    panel->mainSlide = panel->addSlide = {-440.f, 0.f};
    ui->panelEvent = panel;
  }

  auto* currencyObj = scene.CreateObject("CurrencyManager");
  auto* currency = currencyObj->AddComponent<game::CurrencyManager>();
  currency->moneyText = hud.Part<Text>("MoneyText");
  currency->DollarText = hud.Part<Text>("DollarText");
  currency->alert = hud.Node("AlertMoney");
  currency->alertDollar = hud.Node("AlertDollar");
  // A refused spend's alert goes by itself after a moment, or at once when tapped.
  for (const char* name : {"AlertMoney", "AlertDollar"}) {
    auto* o = hud.Node(name);
    if (!o) continue;
    // The listener keeps the panel pointer, not the node, so a tap ends the alert the same way its
    // timer does. An alert without a Button still hides by itself.
    auto* panel = o->AddComponent<game::AutoHidePanel>();
    if (auto* b = o->GetComponent<engine::ui::Button>()) b->onClick.AddListener([panel] { panel->Hide(); });
  }
  // Adds the animation to a HUD node and gives it the label it writes to. A missing node yields
  // null, so the currency simply has no animation for that kind of money.
  auto anim = [&](const char* node, const char* text) -> game::AnimMoney* {
    auto* o = hud.Node(node);
    if (!o) return nullptr;
    auto* a = o->AddComponent<game::AnimMoney>();
    a->mText = hud.Part<Text>(text);
    return a;
  };
  currency->anim = anim("AnimMoney", "AnimMoneyText");
  currency->animDollar = anim("AnimDollar", "AnimDollarText");

  auto* energyObj = scene.CreateObject("EnergyManager");
  auto* energy = energyObj->AddComponent<game::EnergyManager>();
  const json& e = data.value("energy", json::object());
  energy->startEnergy = Value<float>(e, "startEnergy", energy->startEnergy);
  energy->energyDepletionPerDig = Value<float>(e, "energyDepletionPerDig", energy->energyDepletionPerDig);
  energy->energyDrainRate = Value<float>(e, "energyDrainRate", energy->energyDrainRate);
  energy->energyImage = hud.Part<engine::ui::Image>("EnergyBar");
  energy->energyText = hud.Part<Text>("EnergyText");
  energy->enegyAddedTxt = hud.Part<Text>("EnergyAddedText");
  energy->rewardRefill = hud.Node("RewardRefill");
  // Pairs each button with the method it calls. Only the first entry spells out its type and the
  // others take it from there. The capture act = act copies the method pointer, because a
  // structured binding cannot be captured by name before C++20 and the listener outlives the loop.
  for (auto [name, act] : {std::pair<const char*, void (game::EnergyManager::*)()>{"refillAdButton", &game::EnergyManager::RewardRefill},
                           {"refillDollarButton", &game::EnergyManager::DollarRefill},
                           {"closeRefillButton", &game::EnergyManager::CloseOffer}})
    if (auto* b = hud.Part<engine::ui::Button>(name)) b->onClick.AddListener([energy, act = act] { (energy->*act)(); });
  if (auto* o = hud.Node("EnergyDepleted")) energy->energyDepletedPanel = o->AddComponent<game::AutoHidePanel>();
  if (auto* o = hud.Node("EnergyAdded")) energy->energyAdded = o->AddComponent<game::AutoHidePanel>();

  auto* bagObj = scene.CreateObject("InventoryManager");
  // Its posCollect link is set further down, once the table's data has been read and the collect
  // point exists.
  auto* bag = bagObj->AddComponent<game::InventoryManager>();
  bag->inventoryText = hud.Part<Text>("InventoryText");
  if (auto* o = hud.Node("InventoryFull")) bag->inventoryFullAlert = o->AddComponent<game::AutoHidePanel>();

  const json& u = data.value("underground", json::object());
  auto* oresRoot = scene.CreateObject("Ores");
  auto* spawner = scene.CreateObject("RandomObjectSpawner")->AddComponent<game::RandomObjectSpawner>();
  spawner->offsetGround = Value<float>(u, "offsetGround", spawner->offsetGround);
  spawner->checkDis = Value<float>(u, "checkDis", spawner->checkDis);
  spawner->cubeSize = Value<int>(u, "cubeSize", spawner->cubeSize);
  if (spawner->cubeSize < 2) {
    // Depth layers are keyed by multiples of it; at 1 a layer would take the wall's key.
    engine::log::Error("scene data: underground cubeSize {} is below 2; using 2", spawner->cubeSize);
    spawner->cubeSize = 2;
  }
  spawner->minBounds2 = Vec3(u, "minBounds", spawner->minBounds2);
  spawner->maxBounds2 = Vec3(u, "maxBounds", spawner->maxBounds2);
  spawner->minWall = Vec3(u, "minWall", spawner->minWall);
  spawner->maxWall = Vec3(u, "maxWall", spawner->maxWall);
  // The crawl area is flat: only x and z are kept and the y in the data is ignored. Without these
  // keys both corners are the origin, so the area is empty.
  glm::vec3 crawlMin = Vec3(u, "crawlMin", glm::vec3(0.f)), crawlMax = Vec3(u, "crawlMax", glm::vec3(0.f));
  spawner->crawlMin = {crawlMin.x, crawlMin.z};
  spawner->crawlMax = {crawlMax.x, crawlMax.z};
  spawner->objectSpawnInWall = Level(u.value("wall", json::array()));
  // Layers are added in the order of the file, and that order is their index. A malformed entry
  // still adds an empty level, so the layers after it keep their place.
  for (const json& l : u.value("layers", json::array())) spawner->objectsToSpawn.push_back(Level(l));
  spawner->par = &oresRoot->transform();
  spawner->player = &playerObj->transform();
  spawner->_cam = &cameraObj->transform();
  // The spawner gets its ores through this callback and so needs no access to meshes or materials.
  // The scene is captured by reference, which holds because the spawner itself lives in that
  // scene.
  spawner->oreTemplates = [&scene](game::ObjectType k, glm::vec3 p, engine::Transform* parent) {
    return MakeOre(scene, k, p, parent);
  };

  const json& t = data.value("table", json::object());
  // Uses the table the cell block already built. Without it a bare object takes its place so that
  // selling still has a component, but it has no collider and col is then null.
  auto* tableObj = scene.Find("PlayerCell/Table");
  if (tableObj)
    MakeUsable(*tableObj);
  else
    tableObj = scene.CreateObject("TableSell");
  auto* table = tableObj->AddComponent<game::TableSell>();
  table->col = tableObj->GetComponent<engine::physics::Collider>();
  table->minPos = Vec3(t, "minPos", table->minPos);
  table->maxPos = Vec3(t, "maxPos", table->maxPos);
  table->slot = Vec3(t, "slot", table->slot);
  // A separate object holds the collect point, because the bag needs a transform to aim at and not
  // just a position.
  auto* collectPoint = scene.CreateObject("PosCollect");
  collectPoint->transform().SetPosition(Vec3(t, "posCollect", glm::vec3(0.f)));
  bag->posCollect = &collectPoint->transform();

  auto* missionsObj = scene.CreateObject("MissionManager");
  // Created empty at this point and filled by BuildMissions near the end, when the tutorial parts
  // it needs are ready.
  auto* missions = missionsObj->AddComponent<game::MissionManager>();

  auto* flowObj = scene.CreateObject("FlowManager");
  auto* flow = flowObj->AddComponent<game::FlowManager>();
  const json& f = data.value("flow", json::object());
  // Should the settings panel apply a clock value later, it overwrites this one.
  flow->gameTimeMultiplier = Value<float>(f, "gameTimeMultiplier", flow->gameTimeMultiplier);
  flow->timeGuardBack = Value<float>(f, "timeGuardBack", flow->timeGuardBack);
  flow->timeLetOut = Value<float>(f, "timeLetOut", flow->timeLetOut);
  flow->timeLunch = Value<float>(f, "timeLunch", flow->timeLunch);
  flow->timeAfterLunch = Value<float>(f, "timeAfterLunch", flow->timeAfterLunch);
  flow->timeToBackRoom = Value<float>(f, "timeToBackRoom", flow->timeToBackRoom);
  flow->maxSoda = Value<int>(f, "maxSoda", flow->maxSoda);
  flow->timeText = hud.Part<engine::ui::Text>("TimeText");
  flow->dayCountText = hud.Part<engine::ui::Text>("DayCountText");
  flow->timeEventText = hud.Part<engine::ui::Text>("TimeEventText");
  flow->eventText = hud.Part<engine::ui::Text>("EventText");
  // PanelAdd is used twice: as the added-time part of the event panel above and, here, as the
  // button that asks the flow for more seconds.
  if (auto* add = hud.Part<engine::ui::Button>("PanelAdd")) add->onClick.AddListener([flow] { flow->PlusSeconds(); });

  // Placed after the player and the flow because it links into both, and after the HUD because it
  // looks up the switches and sliders there.
  WireSoundAndSettings(scene, hud, playerObj, flow);
  auto* help = scene.CreateObject("Help")->AddComponent<game::HelpOverlay>();
  help->panel = hud.Node("HelpPanel");
  help->text = hud.Part<engine::ui::Text>("HelpText");
  // The camera is looked up under the player, which depends on it having been made a child of the
  // player and still being called "Main Camera".
  BuildDigging(scene, data, hud, playerObj, playerObj->transform().Find("Main Camera")->gameObject());
  BuildWorldFx(scene, data.value("fx", nlohmann::json::object()));
  WireLife(scene, hud, playerObj, canvasObj, cameraObj);
  BuildUpgradePanel(scene, canvasObj);
  BuildAuction(scene, canvasObj);
  BuildRunAndSoda(scene, canvasObj);
  BuildCups(scene);
  BuildBall(scene, canvasObj);
  BuildBillboards(scene);
  // Finds the UIManager created above; the builders from here on may rely on it and the other
  // managers being present.
  BuildRateAndDoneTut(scene, canvasObj, scene.FindObjectOfType<game::UIManager>());
  // The tutorial comes before the missions because its parts are passed both to BuildMissions and
  // to WireTutorialHints, which links the hints once the missions are in place.
  TutorialParts tut = BuildTutorial(scene, canvasObj, &playerObj->transform());
  BuildMissions(scene, canvasObj, *missions, tut);
  WireTutorialHints(scene, tut);
  WireUiAds(scene);
  game::SaveAlert::Build(scene, canvasObj);  // last: drawn over the rest of the HUD
  // Created after every other object of the scene, so what it looks up when it starts has already
  // been built.
  scene.CreateObject("GamePlayManager")->AddComponent<game::GamePlayManager>();
}

}  // namespace scenes
