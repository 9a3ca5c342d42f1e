// The characters of the cell block, headless: the controller from the data, the hand-over's
// events as the game drives them, walking and the other flags, the body on the floor in every
// pose, and looks data that is bad.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "harness/TempDir.h"
#include "scenes/SceneData.h"
#include "scenes/characters/CharacterAnims.h"
#include "scenes/characters/CharacterLooks.h"
#include "scenes/characters/Humanoid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <set>

namespace {

using engine::log::EnableCapture;
using engine::log::TakeCaptured;
using Lines = std::vector<std::string>;

class Characters : public ::testing::Test {
 protected:
  void TearDown() override { rt.Shutdown(); }

  scenes::Character Build(const scenes::CharacterLook& look = scenes::GuardLook()) {
    scenes::Character ch;
    // A name per build: a registered scene keeps its first builder.
    std::string scene = std::to_string(++builds);
    rt.RegisterScene(scene, [&ch, look](engine::Scene& s) { ch = scenes::BuildCharacter(s, "Guard", look); });
    EXPECT_TRUE(rt.LoadScene(scene));
    return ch;
  }
  void Run(float seconds, float dt = 1.f / 60.f) {
    for (float t = 0; t < seconds; t += dt) rt.Frame(dt);
  }
  // World-space lowest and highest point of everything the character draws.
  std::pair<float, float> HeightRange(const scenes::Character& ch) {
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (auto* mr : rt.activeScene()->FindObjectsOfType<engine::render::MeshRenderer>()) {
      if (!mr->gameObject()->transform().IsChildOf(&ch.root->transform())) continue;
      glm::mat4 m = mr->gameObject()->transform().WorldMatrix();
      for (const glm::vec3& p : mr->mesh->positions) {
        float y = glm::vec3(m * glm::vec4(p, 1.f)).y;
        lo = std::min(lo, y), hi = std::max(hi, y);
      }
    }
    return {lo, hi};
  }
  float Pivot(const char* name, int axis) {
    return rt.activeScene()->Find(std::string("Guard/") + name)->transform().localEulerAngles()[axis];
  }
  engine::Runtime rt;
  int builds = 0;
};

TEST_F(Characters, ControllerFromTheDataLoadsCleanAndDrivesEveryPivotInEveryState) {
  EnableCapture(true);
  auto doc = scenes::LoadData("characters.json");
  auto c = scenes::BuildCharacterController(doc["controller"]);
  Lines lines = TakeCaptured();
  EXPECT_TRUE(lines.empty()) << lines.front();
  ASSERT_NE(c, scenes::FallbackCharacterController());
  for (const char* s : {"Idle", "Walk", "Push", "Sit", "Sleep", "Give", "Inspect"}) EXPECT_GE(c->FindState(s), 0) << s;

  // States switch without blending: a pivot one state turns and another leaves alone would stay
  // bent in the second.
  std::set<std::string> moved;
  for (const auto& st : c->states())
    for (const auto& tr : st.tracks) moved.insert(tr.target);
  for (const auto& st : c->states()) {
    std::set<std::string> here;
    for (const auto& tr : st.tracks) here.insert(tr.target);
    EXPECT_EQ(here, moved) << st.name;
  }

  // Playing every state on a built body binds every track: nothing is logged.
  auto ch = Build();
  for (const char* flag : scenes::kCharacterFlags) {
    ch.animator->SetBool(flag, true);
    Run(0.5f);
    ch.animator->SetBool(flag, false);
    Run(0.1f);
  }
  lines = TakeCaptured();
  EnableCapture(false);
  for (const auto& l : lines)
    if (l.find("has no receiver") == std::string::npos) ADD_FAILURE() << l;
}

// The game's hand-over: "give" on; at HangGiving speed 0; the player takes the object some time
// later (speed 1, "give" off, maybe a walk ordered at once); DoneGiving must come exactly once.
TEST_F(Characters, HandOverFiresItsEventsInOrderOnceHoweverTheGameDrivesIt) {
  struct Case {
    const char* name;
    bool freeze;           // speed 0 at HangGiving, as the game does
    bool moveAtClaim;      // a walk ordered as the object is taken
    bool giveAgainAtClaim;  // the next item is offered at once
    float frame;           // frame time
  };
  const Case cases[] = {{"plain", false, false, false, 1 / 60.f},
                        {"frozen at the hang", true, false, false, 1 / 60.f},
                        {"frozen, then walks away", true, true, false, 1 / 60.f},
                        {"frozen across long frames", true, false, false, 0.7f},
                        {"frozen, next item at once", true, false, true, 1 / 60.f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    rt.Shutdown();
    auto ch = Build();
    auto* a = ch.animator;
    Lines seen;
    for (const char* e : scenes::kGiveEvents) a->AddListener(e, [&seen, e] { seen.emplace_back(e); });
    if (k.freeze) a->AddListener("HangGiving", [a] { a->speed = 0; });
    a->SetBool("give", true);
    Run(1.2f, k.frame);
    if (k.freeze) {
      EXPECT_EQ(seen, (Lines{"ShowGiveObj", "HangGiving"}));
      EXPECT_TRUE(a->IsInState("Give"));
      EXPECT_LT(Pivot("ShoulderR", 0), -60.f) << "the arm is held out while frozen";
      Run(3.f, k.frame);
      EXPECT_EQ(seen.size(), 2u) << "nothing more while the player has not taken it";
      a->speed = 1;
      a->SetBool("give", k.giveAgainAtClaim);
      if (k.moveAtClaim) a->SetBool("move", true);
    } else {
      a->SetBool("give", false);
    }
    Run(1.2f, k.frame);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(Lines(seen.begin(), seen.begin() + 3), (Lines{"ShowGiveObj", "HangGiving", "DoneGiving"}));
    if (k.giveAgainAtClaim) {
      EXPECT_TRUE(a->IsInState("Give")) << "the next hand-over starts after the first one ended";
    } else {
      EXPECT_EQ(seen.size(), 3u);
      EXPECT_TRUE(a->IsInState(k.moveAtClaim ? "Walk" : "Idle")) << a->currentStateName();
    }
  }
}

TEST_F(Characters, WalkingSwingsTheLegsAndStoppingReturnsToIdle) {
  auto ch = Build();
  ch.animator->SetBool("move", true);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(ch.animator->IsInState("Walk"));
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 60; ++i) {
    rt.Frame(1 / 60.f);
    lo = std::min(lo, Pivot("HipL", 0)), hi = std::max(hi, Pivot("HipL", 0));
  }
  EXPECT_LT(lo, -20.f) << "forward";
  EXPECT_GT(hi, 20.f) << "and back";
  ch.animator->SetBool("move", false);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(ch.animator->IsInState("Idle"));
  EXPECT_NEAR(Pivot("HipL", 0), 0.f, 2.f);
  EXPECT_NEAR(Pivot("KneeL", 0), 0.f, 2.f);
}

TEST_F(Characters, FlagsCombineAsTheGameExpects) {
  struct Case {
    std::vector<const char*> on;
    const char* state;
  };
  const Case cases[] = {{{}, "Idle"},
                        {{"push"}, "Push"},
                        {{"sit"}, "Sit"},
                        {{"sleep"}, "Sleep"},
                        {{"inspect"}, "Inspect"},
                        {{"push", "move"}, "Walk"},
                        {{"sit", "move"}, "Walk"},
                        {{"sleep", "move"}, "Walk"},
                        {{"move", "give"}, "Give"},
                        {{"sleep", "give"}, "Give"}};
  auto ch = Build();
  for (const Case& k : cases) {
    std::string what;
    for (auto* f : k.on) what += std::string(f) + " ";
    SCOPED_TRACE(what);
    for (const char* f : scenes::kCharacterFlags) ch.animator->SetBool(f, false);
    Run(2.f);  // a Give started by an earlier case ends first
    ASSERT_TRUE(ch.animator->IsInState("Idle"));
    for (auto* f : k.on) ch.animator->SetBool(f, true);
    Run(0.2f);
    EXPECT_EQ(ch.animator->currentStateName(), k.state);
    // Turning a state's own flag off brings it back to Idle (Give only at its end).
    for (auto* f : k.on) ch.animator->SetBool(f, false);
    Run(std::string(k.state) == "Give" ? 1.6f : 0.05f);
    EXPECT_TRUE(ch.animator->IsInState("Idle")) << ch.animator->currentStateName();
  }
}

TEST_F(Characters, BodyRestsOnTheFloorOrTheBedInEveryPose) {
  struct Case {
    const char* flag;
    float lo, hi;     // where the lowest point must be, metres
    float top;        // the highest point is at least this share of the height
  };
  const Case cases[] = {{nullptr, -0.01f, 0.02f, 0.97f}, {"move", -0.06f, 0.05f, 0.95f}, {"push", -0.02f, 0.04f, 0.15f},
                        {"sit", -0.02f, 0.03f, 0.65f},   {"inspect", -0.01f, 0.02f, 0.97f}, {"sleep", 0.53f, 0.65f, 0.4f}};
  for (const char* who : {"guard", "tallest", "shortest"}) {
    scenes::CharacterLook look = scenes::GuardLook();
    if (std::string(who) == "tallest") look.height = 2.1f, look.belly = 1.f;
    if (std::string(who) == "shortest") look.height = 1.5f;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(who) + " " + (k.flag ? k.flag : "idle"));
      rt.Shutdown();
      auto ch = Build(look);
      if (k.flag) ch.animator->SetBool(k.flag, true);
      for (int i = 0; i < 40; ++i) {  // over a stretch of the loop, not one lucky frame
        rt.Frame(1 / 20.f);
        auto [lo, hi] = HeightRange(ch);
        EXPECT_GE(lo, k.lo);
        EXPECT_LE(lo, k.hi);
        EXPECT_GE(hi, k.top * look.height);
        if (lo < k.lo || lo > k.hi) break;
      }
    }
  }
}

TEST_F(Characters, BuiltBodyFacesForwardWithTheHandOnTheRight) {
  auto look = scenes::PrisonerLook(0);
  auto ch = Build(look);
  ASSERT_NE(ch.root, nullptr);
  ASSERT_NE(ch.animator, nullptr);
  ASSERT_NE(ch.hand, nullptr);
  ASSERT_NE(ch.head, nullptr);
  EXPECT_EQ(ch.animator->gameObject(), ch.root);
  EXPECT_TRUE(ch.hand->IsChildOf(&ch.root->transform()));
  EXPECT_GT(ch.hand->position().x, 0.1f) << "+X is the character's right";
  EXPECT_NEAR(ch.hand->lossyScale().x, 1.f, 1e-4f) << "a held item keeps its size";
  EXPECT_GT(ch.head->position().y, 1.3f);
  // The nose is the foremost point of the head.
  auto* head = rt.activeScene()->Find("Guard/Head")->GetComponent<engine::render::MeshRenderer>();
  ASSERT_NE(head, nullptr);
  float front = -1;
  glm::vec3 nose{};
  for (auto& p : head->mesh->positions) {
    glm::vec3 w = ch.head->TransformPoint(p);
    if (w.z > front) front = w.z, nose = w;
  }
  EXPECT_GT(front, 0.1f);
  EXPECT_NEAR(nose.x, 0.f, 0.02f);
  // A few hundred triangles a person, so a full canteen stays cheap.
  size_t tris = 0;
  for (auto* mr : rt.activeScene()->FindObjectsOfType<engine::render::MeshRenderer>()) tris += mr->mesh->triangleCount();
  EXPECT_LT(tris, 900u);
  EXPECT_GT(tris, 200u);
}

TEST(CharacterLooks, BadEntriesFallBackWithOneLineEach) {
  EnableCapture(true);
  TakeCaptured();
  const scenes::CharacterLook& base = scenes::BuiltInPrisonerLook();
  auto bad = nlohmann::json::parse(R"({"skin": "pink", "height": 9, "hairStyle": "afro", "shirt": [0.1, 0.2, 0.3]})");
  scenes::CharacterLook l = scenes::ReadLook(bad, base, "prisoners[2]");
  Lines lines = TakeCaptured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("prisoners[2]"), std::string::npos) << lines[0];
  for (const char* key : {"skin", "height", "hairStyle"}) EXPECT_NE(lines[0].find(key), std::string::npos) << key;
  EXPECT_EQ(l.skin, base.skin);
  EXPECT_EQ(l.hairStyle, base.hairStyle);
  EXPECT_FLOAT_EQ(l.height, 2.1f) << "clamped into range";
  EXPECT_EQ(l.shirt, glm::vec3(0.1f, 0.2f, 0.3f)) << "the good members still count";

  l = scenes::ReadLook(nlohmann::json::array({1, 2}), scenes::BuiltInGuardLook(), "guard");
  EXPECT_EQ(TakeCaptured().size(), 1u);
  EXPECT_EQ(l.hat, "cap");
  EnableCapture(false);
}

// A broken data file: looks and controller fall back, and a hand-over still completes.
TEST(CharacterLooks, BrokenFileGivesBuiltInLooksAndAControllerThatStillHandsOver) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "data");
  std::ofstream(dir.path() / "data" / "characters.json")
      << R"({"guard": 5, "prisoners": [], "controller": {"states": [{"name": "Idle"}]}})";
  const char* old = std::getenv("UNDERCELL_ASSETS");
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("UNDERCELL_ASSETS", dir.path().c_str(), 1);
  EnableCapture(true);
  TakeCaptured();
  EXPECT_EQ(scenes::GuardLook().hat, "cap");
  EXPECT_EQ(scenes::PrisonerLook(-3).shirt, scenes::BuiltInPrisonerLook().shirt);
  EXPECT_EQ(scenes::CharacterController(), scenes::FallbackCharacterController());
  Lines lines = TakeCaptured();
  EXPECT_EQ(lines.size(), 3u) << "one line each for the guard, the prisoners and the controller";

  engine::Runtime rt;
  scenes::Character ch;
  rt.RegisterScene("c", [&](engine::Scene& s) { ch = scenes::BuildCharacter(s, "P", scenes::PrisonerLook(0)); });
  ASSERT_TRUE(rt.LoadScene("c"));
  Lines seen;
  for (const char* e : scenes::kGiveEvents) ch.animator->AddListener(e, [&seen, e] { seen.emplace_back(e); });
  ch.animator->AddListener("HangGiving", [&ch] { ch.animator->SetBool("give", false); });
  ch.animator->SetBool("give", true);
  for (int i = 0; i < 150; ++i) rt.Frame(1 / 60.f);
  EXPECT_EQ(seen, (Lines{"ShowGiveObj", "HangGiving", "DoneGiving"}));
  rt.Shutdown();
  TakeCaptured();
  EnableCapture(false);
  if (saved) setenv("UNDERCELL_ASSETS", saved->c_str(), 1);
  else unsetenv("UNDERCELL_ASSETS");
}

}  // namespace
