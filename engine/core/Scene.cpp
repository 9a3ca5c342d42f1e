#include "engine/core/Scene.h"

#include "engine/core/Runtime.h"

namespace engine {

Scene::Scene(Runtime& rt, std::string name, int buildIndex)
    : rt_(rt), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = obj.get();
  raw->id_ = rt_.nextObjectId_++;
  raw->handle_ = rt_.Register(raw);
  objects_.push_back(std::move(obj));
  if (parent) raw->transform().SetParent(&parent->transform(), false);
  return raw;
}

GameObject* Scene::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyed() && o->name == name) return o.get();
  return nullptr;
}

}  // namespace engine
