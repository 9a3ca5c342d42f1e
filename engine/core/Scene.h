#pragma once
// Scene: owns the objects built for it. A scene builder creates objects and components, wires
// them and then the Runtime activates the scene; no lifecycle callback runs before activation,
// so the builder can wire references in any order. Objects moved to the persistent scene
// (Runtime::DontDestroyOnLoad) survive when another scene is loaded.
#include "engine/core/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Runtime;

class Scene {
 public:
  Scene(Runtime& rt, std::string name, int buildIndex);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Runtime& runtime() const { return rt_; }
  bool activated() const { return activated_; }

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // First live object with that name, in creation order.
  GameObject* Find(std::string_view name) const;
  template <typename T> T* FindObjectOfType() const {
    for (auto& o : objects_)
      if (!o->destroyed())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <typename T> std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (!o->destroyed())
        for (auto& c : o->components())
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // What binding the declared links of this scene's components found (see Link.h).
  const LinkReport& linkReport() const { return linkReport_; }

 private:
  friend class Runtime;
  friend class GameObject;
  friend class Component;
  friend class LinkBase;

  Runtime& rt_;
  std::string name_;
  int buildIndex_;
  bool activated_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
  std::vector<Component*> components_;                 // creation order; null once destroyed
  LinkReport linkReport_;
  // The provider each link type was last bound to, so a piece spawned while the scene runs does
  // not search the whole scene; an entry goes when its provider is destroyed.
  struct LinkFound {
    const std::type_info* type;
    void* raw;
    Component* target;
  };
  std::vector<LinkFound> linkCache_;
  std::vector<const std::type_info*> saidOptional_;  // absent optional link types already logged
};

}  // namespace engine
