// Pictures of the characters for people to look at: the guard and the prisoners standing, the
// poses of the day, the faces, the hand-over, and a few of them in the cell block by day and by
// night. Usage: character_pictures OUT_DIR
#include "engine/render/MeshRenderer.h"
#include "scenes/SceneAssets.h"
#include "scenes/characters/CharacterLooks.h"
#include "scenes/characters/Humanoid.h"
#include "tools/pictures/PictureStage.h"

#include <string>
#include <vector>

namespace {

// One stage's pictures and the characters in them. The builder given to Load fills people, and
// later code picks them by index: 0 is the guard, 1 to 6 are the prisoners with looks 0 to 5.
struct Pictures {
  pictures::PictureStage& stage;
  std::vector<scenes::Character> people;

  // Adds a coloured box. The scene must already hold a SceneAssets, which takes ownership of the
  // material while the mesh renderer gets a plain pointer. Positions are worked out for the middle
  // of the box: the floor is 0.1 thick at -0.05, so its top is at 0, and the bench, 0.43 high at
  // 0.215, stands on it.
  static engine::GameObject* Prop(engine::Scene& s, const char* name, glm::vec3 at, glm::vec3 size, glm::vec4 color) {
    auto* assets = s.FindObjectOfType<scenes::SceneAssets>();
    auto* m = assets->Add(std::make_unique<engine::Material>("lit"));
    m->SetTexture("white");
    m->SetColor("_Color", color);
    auto* o = s.CreateObject(name);
    o->transform().SetLocalPosition(at);
    o->AddComponent<engine::render::MeshRenderer>(std::make_shared<engine::render::Mesh>(engine::render::Mesh::Box(size)), m);
    return o;
  }

  // The plain set for the standing pictures. The assets object comes first because Prop looks it
  // up for the floor.
  void Stage(engine::Scene& s) {
    s.CreateObject("Assets")->AddComponent<scenes::SceneAssets>();
    auto* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    auto* c = cam->AddComponent<engine::render::Camera>();
    c->backgroundColor = {0.55f, 0.6f, 0.68f, 1};
    c->fieldOfView = 40;
    auto* sun = s.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, 150, 0});
    auto* l = sun->AddComponent<engine::render::Light>();
    l->type = engine::render::LightType::Directional;
    l->intensity = 1.1f;
    Prop(s, "Floor", {0, -0.05f, 0}, {20, 0.1f, 20}, {0.55f, 0.55f, 0.52f, 1});
  }

  // Moves the camera before running the frames, so the last frame, the one saved, is seen from the
  // new place. At least one frame is needed for that.
  void Shoot(const char* file, glm::vec3 camPos, glm::vec3 euler, int frames = 1) {
    auto* cam = engine::render::Camera::main;
    cam->transform()->SetPosition(camPos);
    cam->transform()->SetEulerAngles(euler);
    stage.Frames(frames);
    all &= stage.Shoot(file);
  }
  // Stays false once a picture could not be saved; the remaining pictures are still taken.
  bool all = true;

  void StandingPosesFacesAndHandOver() {
    stage.Load([this](engine::Scene& s) {
      Stage(s);
      // Standing line-up facing the camera (+Z).
      people.push_back(scenes::BuildCharacter(s, "Guard", scenes::GuardLook()));
      for (int i = 0; i < 6; ++i) people.push_back(scenes::BuildCharacter(s, "Prisoner" + std::to_string(i), scenes::PrisonerLook(i)));
      // Seven people 1.1 apart, centred on x = 0: the guard at -3.3, the last prisoner at 3.3.
      for (size_t i = 0; i < people.size(); ++i) people[i].root->transform().SetLocalPosition({-3.3f + 1.1f * i, 0, 0});
    });
    Shoot("characters_lineup.png", {0, 1.3f, 9.5f}, {4, 180, 0});
    Shoot("characters_back.png", {0, 1.3f, -9.5f}, {4, 0, 0});
    Shoot("characters_faces.png", {-2.2f, 1.68f, 1.6f}, {2, 180, 0});
    Shoot("characters_faces_side.png", {1.2f, 1.65f, 0.1f}, {0, -90, 0});

    // The day's poses, one each.
    auto& s = *stage.rt().activeScene();
    // Everybody is hidden first, so only those placed below appear; numbers 4 and 6 stay out of
    // the pose pictures.
    for (auto& p : people) p.root->SetActive(false);
    // Shows one person at a spot and switches on the named animator flag; a null flag leaves the
    // flags as they are.
    auto place = [&](int i, glm::vec3 at, float yaw, const char* flag) {
      auto& p = people[i];
      p.root->SetActive(true);
      p.root->transform().SetLocalPosition(at);
      p.root->transform().SetLocalEulerAngles({0, yaw, 0});
      if (flag) p.animator->SetBool(flag, true);
    };
    place(1, {-2.4f, 0, 0}, 90, "move");
    place(2, {-1.6f, 0, -1.0f}, 90, "push");
    place(3, {1.0f, 0, 0}, 90, "sit");
    place(5, {3.2f, 0, 0}, 0, "sleep");
    place(0, {-0.2f, 0, 1.2f}, 0, "inspect");
    Prop(s, "Bench", {1.0f, 0.215f, 0}, {0.35f, 0.43f, 1.2f}, {0.45f, 0.3f, 0.18f, 1});
    // Bench middle 1.0, plus 0.25 to the near edge of the table, plus half its width of 0.9, gives
    // 1.7. The table then starts at 1.25, just clear of the bench, which ends at 1.175.
    Prop(s, "Table", {1.0f + 0.25f + 0.45f, 0.76f, 0}, {0.9f, 0.06f, 1.4f}, {0.5f, 0.34f, 0.2f, 1});
    Prop(s, "Bed", {3.2f, 0.27f, 0}, {0.85f, 0.54f, 2.0f}, {0.62f, 0.66f, 0.5f, 1});
    Prop(s, "Pillow", {3.2f, 0.6f, 0.72f}, {0.5f, 0.1f, 0.32f}, {0.95f, 0.95f, 0.92f, 1});
    Shoot("characters_poses.png", {0.3f, 2.2f, 7.5f}, {12, 180, 0}, 20);
    Shoot("characters_poses_front.png", {7.5f, 1.7f, 3.8f}, {8, -115, 0}, 50);
    Shoot("characters_poses_side.png", {-6.5f, 1.6f, 3.5f}, {6, 120, 0}, 7);
    // Clears the view for the close-ups: the guard at z 1.2 would be only one unit in front of the
    // next camera at z 2.2.
    people[1].root->SetActive(false);
    people[0].root->SetActive(false);
    // Frame counts add up from shot to shot, as nothing restarts the animations. This picture
    // comes 20 + 50 + 7 + 65 = 142 frames after the flags were set, about 2.4 seconds, and the
    // next one at 190. Changing an earlier count therefore changes the moment caught in the later
    // pictures.
    Shoot("characters_pushup_down.png", {-1.0f, 0.8f, 2.2f}, {8, 180, 0}, 65);
    Shoot("characters_pushup_up.png", {-1.0f, 0.8f, 2.2f}, {8, 180, 0}, 48);
    Shoot("characters_sit.png", {1.5f, 1.3f, 2.4f}, {10, 190, 0}, 40);
    Shoot("characters_sit_eat.png", {2.4f, 1.3f, 1.8f}, {10, 235, 0}, 136);

    // The hand-over frozen at its hang.
    for (auto& p : people) p.root->SetActive(false);
    place(0, {0, 0, 0}, 0, nullptr);
    // Stops the animator when the event arrives, so the 90 frames below only have to be enough to
    // reach it. The listener is added before the flag starts the motion, so the event cannot come
    // first.
    people[0].animator->AddListener("HangGiving", [this] { people[0].animator->speed = 0; });
    people[0].animator->SetBool("give", true);
    auto* item = Prop(s, "Takings", {0, 0, 0}, {0.14f, 0.04f, 0.08f}, {0.3f, 0.7f, 0.3f, 1});
    item->transform().SetParent(people[0].hand, false);
    // Set after the parent, so zero means the hand itself and not the middle of the scene.
    item->transform().SetLocalPosition({0, 0, 0.0f});
    Shoot("characters_give.png", {2.2f, 1.5f, 1.6f}, {8, 235, 0}, 90);
  }

  // Does not call Stage: the main camera and the skybox used in the loop must come from the cell
  // block's own builder.
  void InTheCellBlockByDayAndNight() {
    stage.Load([this](engine::Scene& s) {
      pictures::PictureStage::BuildCellBlock(s);
      auto guard = scenes::BuildCharacter(s, "Guard", scenes::GuardLook());
      guard.root->transform().SetLocalPosition({2.6f, 0, -1.4f});
      guard.root->transform().SetLocalEulerAngles({0, -100, 0});
      guard.animator->SetBool("inspect", true);
      auto walker = scenes::BuildCharacter(s, "Walker", scenes::PrisonerLook(2));
      walker.root->transform().SetLocalPosition({5.5f, 0, -1.9f});
      walker.root->transform().SetLocalEulerAngles({0, -90, 0});
      walker.animator->SetBool("move", true);
      auto pusher = scenes::BuildCharacter(s, "Pusher", scenes::PrisonerLook(0));
      pusher.root->transform().SetLocalPosition({0.6f, 0, -2.2f});
      pusher.root->transform().SetLocalEulerAngles({0, 90, 0});
      pusher.animator->SetBool("push", true);
    });
    for (float t : {0.5f, 1.f}) {
      stage.View("corridor");
      engine::RenderSettings::skybox->SetFloat("_time", t);
      // Takes over the position that View has just set and replaces only the angles. The scene is
      // not reloaded between the two pictures, so the night one shows the characters 30 frames
      // further on.
      Shoot(t < 0.75f ? "characters_corridor_day.png" : "characters_corridor_night.png", engine::render::Camera::main->transform()->position(),
            {4, 90, 0}, 30);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool all = true;
  for (int scene = 0; scene < 2; ++scene) {  // a stage each: the two scenes share nothing
    // Destroyed at the end of each round, which clears the global camera and skybox before the
    // next stage is made.
    pictures::PictureStage stage(argc, argv);
    if (!stage.ok()) return 2;
    Pictures p{stage, {}};
    if (scene == 0)
      p.StandingPosesFacesAndHandOver();
    else
      p.InTheCellBlockByDayAndNight();
    all &= p.all;
  }
  return all ? 0 : 1;
}
