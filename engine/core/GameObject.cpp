/*
 * Keeps components in step with whether their object and its ancestors are active. Switching an
 * object on or off, or a change of parent, runs RefreshTree, which refreshes its components and
 * then its children, but does nothing until the scene is activated. Attach gives a single new
 * component the same refresh.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene), transform_(this) {}

GameObject::~GameObject() { transform_.DetachAll(); }

GameObject* GameObject::parent() const {
  return transform_.parent() ? transform_.parent()->gameObject() : nullptr;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent())
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  Runtime::CallbackScope scope(scene_->runtime());
  RefreshTree();
}

void GameObject::RefreshTree() {
  if (!scene_->activated()) return;
  bool active = activeInHierarchy();
  // Index loops: a callback may add components or children while we walk.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    c->Refresh();
    c->gameObject()->scene()->Enlist(c);  // OnCreate may have moved it to the persistent scene
    if (!active) {
      scene_->runtime().StopRoutinesOf(c);
      scene_->runtime().CancelInvokesOf(c);
    }
  }
  // Taken as a copy, so a callback that adds or reparents children cannot invalidate this loop.
  auto kids = transform_.children();
  for (Transform* t : kids) t->gameObject()->RefreshTree();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  scene_->Adopt(raw);
  Runtime::CallbackScope scope(scene_->runtime());
  // Links are bound before Refresh, because Refresh may run OnCreate, which may already use them.
  if (scene_->activated()) ResolveLinks(*raw, scene_->linkReport_, scene_->saidOptional_);
  raw->Refresh();
  raw->gameObject()->scene()->Enlist(raw);
}

}  // namespace engine
