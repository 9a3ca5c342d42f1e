/*
 * Builds a character as a tree of pivot objects with small meshes hung on them. BuildCharacter
 * clamps the look, gets the two shared materials and makes the pivots parent first; for each part
 * a Builder method fills one reused Pieces, and Attach turns that into renderers and empties it
 * for the next part. Part coordinates are local to the pivot they hang on, so a joint's position
 * and the lengths of the meshes meeting there must change together. The animator is bound last,
 * once the pivot map is full.
 */
#include "scenes/characters/Humanoid.h"

#include "engine/render/MeshRenderer.h"
#include "scenes/SceneAssets.h"
#include "scenes/characters/BodyShapes.h"
#include "scenes/characters/CharacterAnims.h"

#include <algorithm>
#include <map>

namespace scenes {
namespace {

using engine::render::Mesh;
namespace b = body;

// Pivot positions and part sizes below are written for this height; other heights come only from
// the scale on Body.
constexpr float kReferenceHeight = 1.78f;
constexpr char kClothMaterial[] = "character_cloth";
constexpr char kSmoothMaterial[] = "character_smooth";

// Clamping lets callers scale or mix colours freely; alpha is fixed at 1.
glm::vec4 C(glm::vec3 c) { return {glm::clamp(c, glm::vec3(0.f), glm::vec3(1.f)), 1.f}; }
glm::vec4 Shade(glm::vec3 c, float f) { return C(c * f); }

// One pivot's meshes: woven cloth draws with the fabric material, skin, hair and leather with
// the smooth one.
struct Pieces {
  Mesh cloth, smooth;
};

struct Materials {
  engine::Material* cloth = nullptr;
  engine::Material* smooth = nullptr;
};

// Looks the materials up by name before making them, so a second character in the scene shares the
// first one's. A scene without a SceneAssets gets one here.
Materials CharacterMaterials(engine::Scene& scene) {
  auto* assets = scene.FindObjectOfType<SceneAssets>();
  if (!assets) assets = scene.CreateObject("CharacterAssets")->AddComponent<SceneAssets>();
  Materials m{assets->Find(kClothMaterial), assets->Find(kSmoothMaterial)};
  if (!m.cloth) {
    m.cloth = assets->Add(std::make_unique<engine::Material>("lit"), kClothMaterial);
    m.cloth->SetTexture("fabric");
    // The weave darkens what it covers; this brings the look's colours back to their value.
    m.cloth->SetColor("_Color", {1.22f, 1.24f, 1.3f, 1.f});
  }
  if (!m.smooth) {
    m.smooth = assets->Add(std::make_unique<engine::Material>("lit"), kSmoothMaterial);
    m.smooth->SetTexture("white");
    m.smooth->SetColor("_Color", glm::vec4(1.f));
  }
  return m;
}

// Holds references to the scene, name and look, so it must not outlive the BuildCharacter call
// whose locals they are.
struct Builder {
  engine::Scene& scene;
  const std::string& name;
  const CharacterLook& look;
  Materials mats;

  // `at` is in the parent's frame. The rotation is left untouched, as the animation expects an
  // identity rest pose.
  engine::GameObject* Pivot(const char* pivot, engine::GameObject* parent, glm::vec3 at) {
    auto* o = scene.CreateObject(name + "/" + pivot, parent);
    o->transform().SetLocalPosition(at);
    return o;
  }

  // The first mesh that has triangles goes on the pivot itself, a second on a "Skin" child that
  // moves with it. A torso puts cloth on Spine and the marks on Spine/Skin; a bare head has no
  // cloth, so its smooth mesh sits on Head directly.
  void Attach(engine::GameObject* pivot, Pieces& p) {
    bool first = true;
    for (auto [mesh, mat] : {std::pair{&p.cloth, mats.cloth}, std::pair{&p.smooth, mats.smooth}}) {
      if (mesh->indices.empty()) continue;
      engine::GameObject* target = first ? pivot : scene.CreateObject(pivot->name + "/Skin", pivot);
      // The renderer gets its own copy, so clearing the pieces below does not touch it.
      target->AddComponent<engine::render::MeshRenderer>(std::make_shared<Mesh>(*mesh), mat);
      first = false;
    }
    // Mesh has no move: empty the arrays by hand for the next pivot.
    for (Mesh* m : {&p.cloth, &p.smooth}) {
      m->positions.clear(), m->normals.clear(), m->uvs.clear(), m->colors.clear(), m->indices.clear();
    }
  }

  // The origin is the base of the neck and +Z is the face. Only a cap adds cloth here.
  void Head(Pieces& p) {
    const glm::vec3 c(0, 0.19f, 0.01f), r(0.095f, 0.12f, 0.11f);
    b::Limb(p.smooth, {0, -0.03f, 0}, {0, 0.1f, 0}, {0.055f, 0.055f}, {0.05f, 0.05f}, C(look.skin));
    b::Ellipsoid(p.smooth, c, r, C(look.skin), 8, 6);
    for (float s : {-1.f, 1.f}) {
      b::Box(p.smooth, {s * 0.037f, 0.198f, 0.1f}, {0.034f, 0.022f, 0.016f}, {0.93f, 0.92f, 0.88f, 1});
      // The pupil is as deep as the white but centred 0.004 further forward, so its face stands
      // clear of the white instead of flickering with it.
      b::Box(p.smooth, {s * 0.035f, 0.198f, 0.104f}, {0.016f, 0.022f, 0.016f}, {0.1f, 0.08f, 0.07f, 1});
      // A bald head takes its brows from darkened skin; a beard still uses the hair colour.
      glm::vec3 brow = look.hairStyle == "bald" ? look.skin * 0.55f : look.hair;
      b::Box(p.smooth, {s * 0.038f, 0.226f, 0.1f}, {0.036f, 0.011f, 0.016f}, C(brow), {0, 0, -s * 8.f});
      b::Box(p.smooth, {s * 0.096f, 0.19f, 0.f}, {0.022f, 0.05f, 0.035f}, Shade(look.skin, 0.92f));
    }
    b::Box(p.smooth, {0, 0.172f, 0.114f}, {0.024f, 0.048f, 0.03f}, Shade(look.skin, 0.9f), {-12, 0, 0});
    b::Box(p.smooth, {0, 0.128f, 0.096f}, {0.042f, 0.009f, 0.012f}, {0.45f, 0.16f, 0.14f, 1});
    const std::string& hs = look.hairStyle;
    if (look.hat != "cap") {
      // Hair is a shell 7% larger than the skull, or 4.5% for a buzz cut, so the skin does not
      // poke through. Long hair is the short crown plus the block at the back.
      if (hs == "short" || hs == "long")
        b::Ellipsoid(p.smooth, c + glm::vec3(0, 0.004f, -0.006f), r * 1.07f, C(look.hair), 8, 3, 0.46f, {-14, 0, 0});
      else if (hs == "buzz")
        b::Ellipsoid(p.smooth, c + glm::vec3(0, 0.004f, -0.006f), r * 1.045f, Shade(glm::mix(look.skin, look.hair, 0.7f), 1.f), 8, 3, 0.44f,
                     {-12, 0, 0});
      if (hs == "long") b::Box(p.smooth, {0, 0.15f, -0.085f}, {0.17f, 0.16f, 0.06f}, C(look.hair), {8, 0, 0});
    } else {
      // A cap replaces the crown styles: every style but bald shows the same fringe, so long hair
      // looks like short under it. The cap follows the shirt's colour, a little darker.
      glm::vec3 capColor = look.shirt * 0.85f;
      if (hs != "bald")  // a fringe of hair shows under the cap at the back and the sides
        b::Ellipsoid(p.smooth, c + glm::vec3(0, 0.0f, -0.01f), r * 1.05f, C(look.hair), 8, 3, 0.5f, {-20, 0, 0});
      b::Ellipsoid(p.cloth, c + glm::vec3(0, 0.025f, -0.005f), r * glm::vec3(1.1f, 1.f, 1.1f), C(capColor), 8, 3, 0.4f);
      b::Limb(p.cloth, {0, 0.232f, -0.005f}, {0, 0.262f, -0.005f}, {0.106f, 0.122f}, {0.106f, 0.122f}, C(capColor), 8);
      b::Box(p.smooth, {0, 0.236f, 0.135f}, {0.17f, 0.014f, 0.09f}, {0.06f, 0.06f, 0.07f, 1}, {-10, 0, 0});
      b::Box(p.smooth, {0, 0.265f, 0.118f}, {0.03f, 0.028f, 0.012f}, C(look.accent));
    }
    if (look.facialHair == "beard")
      b::Ellipsoid(p.smooth, {0, 0.135f, 0.04f}, {0.09f, 0.065f, 0.075f}, C(look.hair), 8, 4, 0.55f, {180, 0, 0});
    // A beard includes the moustache.
    if (look.facialHair == "beard" || look.facialHair == "moustache")
      b::Box(p.smooth, {0, 0.146f, 0.104f}, {0.062f, 0.016f, 0.022f}, C(look.hair));
  }

  // Origin at the waist, y up to the neck. `belly` runs from 0 to 1 and changes depth and forward
  // offset together.
  void Torso(Pieces& p, float belly) {
    float sh = look.shoulders;
    glm::vec4 shirt = C(look.shirt);
    // The lower torso carries the paunch: deeper and pushed forward, narrowing into the chest.
    glm::vec2 waist{0.31f + 0.06f * belly, 0.2f + 0.06f * belly}, mid{0.33f + 0.05f * belly, 0.21f + 0.1f * belly};
    // The two halves share `mid` at y = 0.22, and their forward offsets agree there too: 0.02 +
    // 0.03 below equals the 0.05 above, times belly. Change one and the seam opens.
    b::Tapered(p.cloth, 0.f, 0.22f, waist, mid, shirt, {0, 0, 0.02f * belly}, 0.03f * belly);
    b::Tapered(p.cloth, 0.22f, 0.42f, mid, {0.36f * sh, 0.21f}, shirt, {0, 0, 0.05f * belly}, -0.05f * belly);
    // A collar of the shirt's colour round the neck.
    b::Limb(p.cloth, {0, 0.4f, -0.005f}, {0, 0.45f, -0.005f}, {0.075f, 0.07f}, {0.065f, 0.06f}, Shade(look.shirt, 0.9f), 6, true);
    // Chest mark: the guard's badge, a prisoner's number patch.
    glm::vec3 mark = look.belt ? glm::vec3(0.035f, 0.045f, 0.012f) : glm::vec3(0.09f, 0.055f, 0.01f);
    // Depth of the chest's front at y = 0.31, 0.45 of the way from the seam at 0.22 to the top at
    // 0.42, where it is 0.105. With belly 0.3 the seam's front is 0.015 + 0.12 = 0.135, so the
    // mark sits near 0.1215; with belly 0 it is 0.105 all the way. Without this a paunch would
    // swallow the mark.
    float front = glm::mix(0.05f * belly + mid.y * 0.5f, 0.105f, (0.31f - 0.22f) / 0.2f);
    b::Box(p.smooth, {-0.08f * sh, 0.31f, front + 0.002f}, mark, C(look.accent));
    // A fixed depth works for any belly: at the seam the forward offset cancels the added depth,
    // 0.05 * belly - mid.y / 2 = -0.105.
    if (!look.belt) b::Box(p.smooth, {0, 0.27f, -0.106f}, {0.2f, 0.12f, 0.01f}, C(look.accent));
  }

  void Pelvis(Pieces& p, float belly) {
    // The top, at y = 0.1, is where the Spine pivot stands, so it follows the belly to meet the
    // torso.
    glm::vec2 top{0.32f + 0.06f * belly, 0.2f + 0.05f * belly};
    b::Tapered(p.cloth, -0.11f, 0.1f, {0.31f, 0.19f}, top, C(look.trousers));
    if (look.belt) {
      // Slightly larger than the trousers' top, so the band shows outside them.
      b::Tapered(p.smooth, 0.05f, 0.1f, top + 0.012f, top + 0.014f, {0.07f, 0.06f, 0.05f, 1});
      b::Box(p.smooth, {0, 0.075f, top.y * 0.5f + 0.008f}, {0.05f, 0.04f, 0.012f}, C(look.accent));
    }
  }

  void UpperArm(Pieces& p) {
    glm::vec4 shirt = C(look.shirt);
    // A ball round the pivot keeps the shoulder filled as the arm turns.
    b::Ellipsoid(p.cloth, {0, -0.02f, 0}, {0.066f, 0.07f, 0.066f}, shirt, 6, 3);
    // Short sleeves stop at -0.14 and skin runs on to the elbow at -0.29. Any other value takes
    // the clothed branch.
    if (look.sleeves == "short") {
      b::Limb(p.cloth, {0, 0, 0}, {0, -0.14f, 0}, {0.058f, 0.058f}, {0.054f, 0.054f}, shirt, 6, true);
      b::Limb(p.smooth, {0, -0.14f, 0}, {0, -0.29f, 0}, {0.047f, 0.047f}, {0.042f, 0.042f}, C(look.skin), 6, true);
    } else {
      b::Limb(p.cloth, {0, 0, 0}, {0, -0.29f, 0}, {0.056f, 0.056f}, {0.046f, 0.046f}, shirt, 6, true);
    }
  }

  // Starts 0.01 above the elbow pivot to overlap the upper arm when it bends.
  void Forearm(Pieces& p) {
    if (look.sleeves == "long") {
      b::Limb(p.cloth, {0, 0.01f, 0}, {0, -0.24f, 0}, {0.046f, 0.046f}, {0.037f, 0.037f}, C(look.shirt), 6, true);
    } else {
      // The cuff is wider than the forearm it wraps; short sleeves leave the forearm bare.
      if (look.sleeves == "rolled")
        b::Limb(p.cloth, {0, 0.01f, 0}, {0, -0.06f, 0}, {0.052f, 0.052f}, {0.05f, 0.05f}, Shade(look.shirt, 0.92f), 6, true);
      b::Limb(p.smooth, {0, 0.01f, 0}, {0, -0.24f, 0}, {0.042f, 0.042f}, {0.033f, 0.033f}, C(look.skin));
    }
  }

  // `at` is in the frame of whichever pivot receives the mesh, the elbow on the left and the wrist
  // on the right.
  void Hand(Pieces& p, glm::vec3 at) { b::Box(p.smooth, at, {0.042f, 0.12f, 0.08f}, C(look.skin)); }

  void Thigh(Pieces& p) {
    b::Limb(p.cloth, {0, 0.04f, 0}, {0, -0.42f, 0}, {0.085f, 0.09f}, {0.062f, 0.066f}, C(look.trousers), 6, true);
  }

  // The knee rests at 0.92 - 0.04 - 0.42 = 0.46 above Body, so the sole centred at -0.452 lies
  // just over the floor. Changing a leg length means moving the hips or the shoe too.
  void Shin(Pieces& p) {
    b::Limb(p.cloth, {0, 0.01f, 0}, {0, -0.38f, 0}, {0.06f, 0.062f}, {0.047f, 0.05f}, C(look.trousers));
    b::Box(p.smooth, {0, -0.415f, 0.045f}, {0.105f, 0.085f, 0.27f}, C(look.shoes));
    b::Box(p.smooth, {0, -0.452f, 0.045f}, {0.11f, 0.012f, 0.275f}, Shade(look.shoes, 0.6f));
  }
};

// Repeats ReadLook's ranges because a look may also be filled in by code. Colours are clamped when
// used, and the style strings pass through unchecked.
CharacterLook Sane(CharacterLook l) {
  l.height = std::clamp(l.height, 1.5f, 2.1f);
  l.shoulders = std::clamp(l.shoulders, 0.8f, 1.3f);
  l.belly = std::clamp(l.belly, 0.f, 1.f);
  return l;
}

}  // namespace

Character BuildCharacter(engine::Scene& scene, const std::string& name, const CharacterLook& lookIn,
                         engine::GameObject* parent) {
  const CharacterLook look = Sane(lookIn);
  Builder bd{scene, name, look, CharacterMaterials(scene)};
  std::map<std::string, engine::GameObject*> pivots;
  Character ch;
  ch.root = scene.CreateObject(name, parent);

  auto* bodyObj = bd.Pivot("Body", ch.root, glm::vec3(0.f));
  // The guard's 1.84 gives about 1.034.
  float s = look.height / kReferenceHeight;
  bodyObj->transform().SetLocalScale(glm::vec3(s));
  auto* hips = bd.Pivot("Hips", bodyObj, {0, 0.92f, 0});
  auto* spine = bd.Pivot("Spine", hips, {0, 0.1f, 0});
  auto* head = bd.Pivot("Head", spine, {0, 0.44f, 0});
  // Keys are the bare pivot names, without the character's name in front, so they are the same for
  // every character.
  pivots = {{"Body", bodyObj}, {"Hips", hips}, {"Spine", spine}, {"Head", head}};

  // One buffer serves all pivots: each fill must be followed by its Attach, or the parts land on
  // the next pivot.
  Pieces p;
  bd.Pelvis(p, look.belly);
  bd.Attach(hips, p);
  bd.Torso(p, look.belly);
  bd.Attach(spine, p);
  bd.Head(p);
  bd.Attach(head, p);

  for (float side : {-1.f, 1.f}) {
    const char* sfx = side < 0 ? "L" : "R";
    // Broader shoulders move the arms outwards without thickening them: at 1.12 the pivot sits at
    // 0.213 instead of 0.19.
    auto* shoulder = bd.Pivot((std::string("Shoulder") + sfx).c_str(), spine, {side * 0.19f * look.shoulders, 0.395f, 0});
    auto* elbow = bd.Pivot((std::string("Elbow") + sfx).c_str(), shoulder, {0, -0.29f, 0});
    bd.UpperArm(p);
    bd.Attach(shoulder, p);
    bd.Forearm(p);
    if (side > 0) {
      // Only the right hand turns at the wrist: the hand-over shows the palm up.
      auto* wrist = bd.Pivot("WristR", elbow, {0, -0.24f, 0});
      // The forearm is attached before the hand is built, so that the hand goes to the wrist
      // alone.
      bd.Attach(elbow, p);
      bd.Hand(p, {0, -0.065f, 0});
      bd.Attach(wrist, p);
      auto* palm = bd.Pivot("Hand", wrist, {-side * 0.03f, -0.075f, 0.005f});
      // Cancels the Body scale: at 2.1 m, s is about 1.18 and this is 0.85.
      palm->transform().SetLocalScale(glm::vec3(1.f / s));
      ch.hand = &palm->transform();
      pivots["WristR"] = wrist;
    } else {
      // The same place as on the right, wrist and hand offsets added: -0.24 - 0.065 = -0.305. Here
      // one Attach covers forearm and hand.
      bd.Hand(p, {0, -0.305f, 0});
      bd.Attach(elbow, p);
    }
    pivots[std::string("Shoulder") + sfx] = shoulder;
    pivots[std::string("Elbow") + sfx] = elbow;

    auto* hip = bd.Pivot((std::string("Hip") + sfx).c_str(), hips, {side * 0.098f, -0.04f, 0});
    auto* knee = bd.Pivot((std::string("Knee") + sfx).c_str(), hip, {0, -0.42f, 0});
    bd.Thigh(p);
    bd.Attach(hip, p);
    bd.Shin(p);
    bd.Attach(knee, p);
    pivots[std::string("Hip") + sfx] = hip;
    pivots[std::string("Knee") + sfx] = knee;
  }

  ch.head = &head->transform();
  ch.animator = ch.root->AddComponent<engine::anim::Animator>(CharacterController());
  BindCharacterPivots(*ch.animator, pivots);
  return ch;
}

}  // namespace scenes
