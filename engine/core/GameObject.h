#pragma once
// GameObject: a named thing in a scene with a Transform and a list of components. The scene
// owns its objects; an object owns its components (in the order they were added). Other code
// holds plain pointers only while it knows the object lives (scene wiring) and an ObjectHandle
// otherwise. Destruction is always deferred to the end of the frame (Runtime::Destroy).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
using ObjectHandle = Handle<class GameObject>;

class GameObject {
 public:
  GameObject(Scene* scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  uint64_t id() const { return id_; }
  ObjectHandle handle() const { return handle_; }
  GameObject* parent() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);
  bool destroyed() const { return pendingDestroy_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (T* t = ch->gameObject()->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Runtime;
  friend class Transform;
  friend class Registry;
  void Attach(std::unique_ptr<Component> c);
  void RefreshTree();
  void OnParentChanged() { RefreshTree(); }

  Scene* scene_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t id_ = 0;
  ObjectHandle handle_;
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
  uint64_t sceneOrder_ = 0;  // grows along the scene's object list (Scene::objects())
};

}  // namespace engine
