#pragma once
// What the bot looks up every tick (the interaction ray, the camera look, the box, the traders,
// the HUD's controls by name), found once. Scene::FindObjectOfType looks at every component and is meant for one-off use;
// a tick of the bot made a dozen such scans, a third of an autoplay run's time. What was found
// is kept by object handle, so an object that is gone fails its lookup and is searched again
// instead of being touched; a new scene searches anew.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"

#include <string>

#include <typeindex>
#include <unordered_map>
#include <vector>

namespace app {

class BotLookup {
 public:
  // The first component of type T in the active scene, or null.
  template <typename T> T* One(engine::Runtime& rt) {
    engine::Scene* scene = Check(rt);
    if (!scene) return nullptr;
    std::vector<engine::ObjectHandle>& found = found_[std::type_index(typeid(T))];
    if (found.size() == 1)
      if (engine::GameObject* o = rt.Resolve(found[0]))
        if (T* c = o->GetComponent<T>()) return c;
    found.clear();
    T* c = scene->FindObjectOfType<T>();
    if (c) found.push_back(c->gameObject()->handle());
    return c;
  }
  // Every component of type T, for kinds the scene holds a fixed set of (the prisoners, their
  // spots): one that is gone makes the whole list searched again.
  template <typename T> std::vector<T*> All(engine::Runtime& rt) {
    std::vector<T*> out;
    engine::Scene* scene = Check(rt);
    if (!scene) return out;
    auto key = std::type_index(typeid(std::vector<T*>));
    if (auto it = found_.find(key); it != found_.end()) {
      for (engine::ObjectHandle h : it->second) {
        engine::GameObject* o = rt.Resolve(h);
        T* c = o ? o->GetComponent<T>() : nullptr;
        if (!c) break;
        out.push_back(c);
      }
      if (out.size() == it->second.size()) return out;
      out.clear();
    }
    auto& found = found_[key];
    found.clear();
    for (T* c : scene->FindObjectsOfType<T>()) {
      out.push_back(c);
      found.push_back(c->gameObject()->handle());
    }
    return out;
  }
  // The HUD control of that name (engine::ui::FindControl walks the UI tree), or null.
  engine::GameObject* Control(engine::Runtime& rt, const char* name) {
    engine::Scene* scene = Check(rt);
    if (!scene) return nullptr;
    engine::ObjectHandle& h = controls_[name];
    if (engine::GameObject* o = rt.Resolve(h)) return o;
    engine::GameObject* o = engine::ui::FindControl(*scene, name);
    h = o ? o->handle() : engine::ObjectHandle{};
    return o;
  }

 private:
  engine::Scene* Check(engine::Runtime& rt) {
    engine::Scene* scene = rt.activeScene();
    if (scene != scene_) found_.clear(), controls_.clear();
    scene_ = scene;
    return scene;
  }
  engine::Scene* scene_ = nullptr;
  std::unordered_map<std::type_index, std::vector<engine::ObjectHandle>> found_;
  std::unordered_map<std::string, engine::ObjectHandle> controls_;
};

}  // namespace app
