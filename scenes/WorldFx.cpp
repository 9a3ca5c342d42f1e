#include "scenes/WorldFx.h"

#include "engine/core/Log.h"
#include "engine/fx/Particles.h"
#include "game/fx/FlushWater.h"
#include "game/fx/StrikeDust.h"
#include "game/prison/ToiletDirt.h"
#include "scenes/SceneData.h"
#include "scenes/SceneParts.h"

namespace scenes {

using engine::render::Mesh;

void BuildWorldFx(engine::Scene& scene, const nlohmann::json& data) {
  const nlohmann::json& d = data.is_object() ? data : nlohmann::json::object();
  auto* dustObj = scene.CreateObject("StrikeDust");
  dustObj->AddComponent<engine::fx::ParticleEmitter>(Value<int>(d, "strikeParticles", 512));
  dustObj->AddComponent<game::StrikeDust>();

  auto* toiletObj = scene.Find("PlayerCell/Toilet");
  auto* toilet = toiletObj ? toiletObj->GetComponent<game::ToiletDirt>() : nullptr;
  if (!toilet) {
    engine::log::Warn("gameplay scene: no usable toilet in the player's cell; the flush shows nothing");
    return;
  }
  // The bowl's dark depth on its rim, and the water standing a little over it, under the dirt
  // mound; two streaks of foam on the water show its swirl.
  const glm::vec3 bowl = Vec3(d, "toiletWater", glm::vec3(0, 0.468f, -0.04f));
  auto* hollow = MeshObject(scene, "Bowl", toiletObj, Mesh::Cylinder(0.19f, 0.002f, 20),
                            NewMaterial(scene, "", {0.28f, 0.34f, 0.38f, 1.f}, 0));
  hollow->transform().SetLocalPosition({bowl.x, 0.461f, bowl.z});
  auto* water = MeshObject(scene, "Water", toiletObj, Mesh::Cylinder(0.175f, 0.004f, 20),
                           NewMaterial(scene, "", {0.55f, 0.74f, 0.86f, 0.9f}, 0));
  water->transform().SetLocalPosition(bowl);
  for (float side : {-1.f, 1.f}) {
    auto* foam = MeshObject(scene, "Foam", water, Mesh::Box({0.16f, 0.002f, 0.025f}),
                            NewMaterial(scene, "", {0.86f, 0.93f, 0.97f, 0.95f}, 0));
    foam->transform().SetLocalPosition({side * 0.07f, 0.0025f, side * 0.03f});
    foam->transform().SetLocalEulerAngles({0, side * 35.f, 0});
  }

  auto* flushObj = scene.CreateObject("Flush", toiletObj);
  flushObj->transform().SetLocalPosition(bowl + glm::vec3(0, 0.01f, 0));
  flushObj->SetActive(false);  // the first flush shows it
  auto* splash = flushObj->AddComponent<engine::fx::ParticleEmitter>(96);
  splash->burstOnEnable = true;
  engine::fx::BurstSpec& s = splash->onEnable;
  s.count = 28;
  s.colorA = {0.78f, 0.90f, 0.98f, 0.9f};
  s.colorB = {0.50f, 0.70f, 0.88f, 0.75f};
  s.speedMin = 0.7f, s.speedMax = 1.6f;
  s.spread = 0.55f;
  s.lifeMin = 0.5f, s.lifeMax = 1.f;
  s.sizeMin = 0.012f, s.sizeMax = 0.026f;
  s.drag = 0.3f;
  s.restBelow = 0.f;  // the drops fall back into the bowl
  auto* swirl = flushObj->AddComponent<game::FlushWater>();
  swirl->water = &water->transform();
  swirl->drop = 0.005f;  // down to the bowl's depth, no further: the bowl is solid below it
  swirl->shrink = 0.75f;
  toilet->particle = flushObj;
}

}  // namespace scenes
