// Pictures of the flower and the bottles for people to look at: a growing and a ripe flower in
// the canteen, the harvest and speed-up popups over it, and the bottles rising into the player's
// view. Usage: flower_pictures OUT_DIR
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"
#include "game/trade/Flower.h"
#include "game/trade/WaterToGive.h"
#include "scenes/FlowerBuilder.h"
#include "tools/pictures/PictureStage.h"
#include "ui/FlowerPopups.h"

#include <cstdio>

int main(int argc, char** argv) {
  pictures::PictureStage stage(argc, argv);
  if (!stage.ok()) return 2;
  // Preferences live in memory, so the times set below start from an empty store. SetPrefs gets a
  // plain pointer, which is why both ways out after this reset it before the store is destroyed.
  auto store = engine::PrefStore::InMemory();
  engine::SetPrefs(store.get());
  // Declared after the stage, so destroyed before it: it has to be taken out of the runtime before
  // main returns.
  engine::tween::TweenSystem tweens;
  stage.rt().AddSystem(&tweens);

  // Filled in by the builder while Load runs, and used only after the camera check below.
  scenes::FlowerParts parts;
  scenes::BottleParts bottles;
  engine::GameObject* target = nullptr;
  stage.Load([&](engine::Scene& s) {
    pictures::PictureStage::BuildCellBlock(s);
    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* cam = s.Find("Main Camera");
    parts = scenes::BuildFlower(s, canvas, &cam->transform());
    bottles = scenes::BuildWaterBottles(s, cam);
    target = s.CreateObject("PosCollect");
  });
  auto* cam = engine::render::Camera::main;
  // Load only logs a failure, so a missing camera is what shows here that there is no scene to
  // work with.
  if (!cam) {
    std::fprintf(stderr, "%s: the scene has no main camera\n", argv[0]);
    stage.rt().RemoveSystem(&tweens);
    engine::SetPrefs(nullptr);
    return 1;
  }
  bool all = true;
  auto shoot = [&](const char* name) {
    stage.Frames(1);
    all &= stage.Shoot(name);
  };
  auto frames = [&](int n) { stage.Frames(n); };
  // Backs away from the pot along the view's diagonal: a distance of 1.6 puts the camera at
  // (-1.15, 0.72, -1.15) from it, and a yaw of 45 turns it back towards the pot.
  auto lookAtFlower = [&](float distance) {
    glm::vec3 pot = parts.flower->transform()->position();
    cam->transform()->SetPosition(pot + glm::vec3(-0.72f, 0.45f, -0.72f) * distance);
    cam->transform()->SetEulerAngles({10, 45, 0});
  };
  auto* f = parts.flower;
  frames(1);

  lookAtFlower(1.6f);
  store->SetFloat("timeFlower1", 100);
  f->OnShow();
  f->OnUpdateTime();
  frames(40);
  shoot("flower_growing.png");
  f->Interact();  // waters
  f->Interact();  // offers the speed-up
  frames(2);
  shoot("flower_speedup_popup.png");
  parts.popups->HideSpeedFlower();

  f->OnHide();
  store->SetFloat("timeFlower1", 960);
  // Brought level with the runtime's clock, with no frame in between, so the frames already run
  // leave no gap between the two when OnShow is called.
  f->savedTime = static_cast<float>(stage.rt().time.time);
  f->OnShow();
  f->OnUpdateTime();
  frames(40);
  shoot("flower_stage3.png");

  f->OnHide();
  store->SetFloat("timeFlower1", 1199);
  f->savedTime = static_cast<float>(stage.rt().time.time);
  f->OnShow();
  f->OnUpdateTime();
  frames(40);
  shoot("flower_ripe.png");

  lookAtFlower(3.f);
  frames(1);
  shoot("flower_ripe_far.png");

  f->Interact();  // harvest: the popup opens
  frames(40);
  shoot("flower_harvest_popup.png");
  parts.popups->OnClaimFlower(false);

  cam->transform()->SetPosition({1.5f, 1.6f, 1.3f});
  cam->transform()->SetEulerAngles({8, 0, 0});
  // Straight ahead of the camera, 1.7 away and 0.3 lower.
  target->transform().SetPosition({1.5f, 1.3f, 3.0f});
  bottles.give->Give(6, &target->transform(), {});
  // Both bottle pictures catch the same motion. shoot runs a frame of its own, so they come 31 and
  // 44 frames after Give.
  frames(30);
  shoot("flower_bottles.png");
  frames(12);
  shoot("flower_bottles_flying.png");

  stage.rt().RemoveSystem(&tweens);
  // Shut down here, while the store is still set; the stage's destructor runs only after the store
  // is gone.
  stage.rt().Shutdown();
  engine::SetPrefs(nullptr);
  return all ? 0 : 1;
}
