#pragma once
// The people of the cell block: a low-poly humanoid built from primitives on a tree of pivot
// transforms, so an animator track that turns a pivot swings the limb below it.
//
// Tree, under the root (its origin between the feet on the floor, facing its forward +Z):
//   <name>/Body  (a pivot at the feet; scaled by height; push-ups and lying turn it)
//     Hips -> HipL/HipR -> KneeL/KneeR
//     Hips -> Spine -> Head, ShoulderL -> ElbowL, ShoulderR -> ElbowR -> WristR -> Hand
// Every pivot is a GameObject named "<name>/<Pivot>"; its rest pose is the identity rotation
// at a fixed place in Body units (a 1.78 m person), so one controller fits every look.
//
// Ownership: the scene owns every object; the animator is a component of the root and its
// controller is shared (CharacterAnims.h); the two character materials are kept by the
// scene's SceneAssets, made once and found again by every later character. `hand` undoes the
// body's height scale, so an item parented there keeps its own size; in its local frame -Y
// runs along the fingers and -X points out of the palm (up while the hand-over holds the arm
// out). No colliders are made: the characters are moved by whoever owns them. The look is
// read once, at build; values out of range are clamped.
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"

#include <glm/glm.hpp>

#include <string>

namespace scenes {

struct CharacterLook {
  glm::vec3 skin{0.80f, 0.62f, 0.48f};
  glm::vec3 shirt{0.95f, 0.45f, 0.12f};
  glm::vec3 trousers{0.95f, 0.45f, 0.12f};
  glm::vec3 shoes{0.12f, 0.11f, 0.10f};
  glm::vec3 hair{0.20f, 0.14f, 0.10f};
  glm::vec3 accent{0.92f, 0.92f, 0.88f};  // the guard's badge and buckle, a prisoner's number patch
  std::string hairStyle = "short";        // "short", "buzz", "long" or "bald"
  std::string hat = "none";               // "none" or "cap"
  std::string facialHair = "none";        // "none", "beard" or "moustache"
  std::string sleeves = "long";           // "long", "rolled" or "short"
  bool belt = false;
  float height = 1.78f;    // metres, 1.5 .. 2.1
  float shoulders = 1.f;   // width against an average build, 0.8 .. 1.3
  float belly = 0.f;       // 0 flat .. 1 a round paunch
};

struct Character {
  engine::GameObject* root = nullptr;
  engine::anim::Animator* animator = nullptr;  // on root, playing the character controller
  engine::Transform* hand = nullptr;           // the right palm, where a held item is parented
  engine::Transform* head = nullptr;
};

// Builds the body, binds the pivots to the controller's tracks and returns its handles. A root
// made here is a child of `parent` (a scene root when null), at its local origin.
Character BuildCharacter(engine::Scene& scene, const std::string& name, const CharacterLook& look,
                         engine::GameObject* parent = nullptr);

}  // namespace scenes
