#pragma once
// Trigger volumes of the cell block. They react to the player's collider (tag "Player"), or to
// the player's nearness volume (tag "CheckDis") for far-away pickups.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <functional>

namespace game {

// Whether the player is inside the cell.
class TriggerInside : public engine::Component {
 public:
  bool isInside = true;
  void Start() override { isInside = true; }
  void OnTriggerEnter(engine::GameObject& other) override;
  void OnTriggerExit(engine::GameObject& other) override;
};

// Runs one action when the player comes in and another when he leaves.
class TriggerEvent : public engine::Component {
 public:
  std::function<void()> action;
  std::function<void()> actionOut;
  void OnTriggerEnter(engine::GameObject& other) override {
    if (other.tag == "Player" && action) action();
  }
  void OnTriggerExit(engine::GameObject& other) override {
    if (other.tag == "Player" && actionOut) actionOut();
  }
};

// Shows a far-away pickup (and wakes its pickup component) only while the player is near.
class ActiveObj : public engine::Component {
 public:
  engine::GameObject* mesh = nullptr;
  engine::Component* item = nullptr;
  void OnTriggerEnter(engine::GameObject& other) override;
  void OnTriggerExit(engine::GameObject& other) override;
};

}  // namespace game
