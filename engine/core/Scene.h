#pragma once
// Scene: owns the objects built for it. A scene builder creates objects and components, wires
// them and then the Runtime activates the scene; no lifecycle callback runs before activation,
// so the builder can wire references in any order. Objects moved to the persistent scene
// (Runtime::DontDestroyOnLoad) survive when another scene is loaded.
//
// FindObjectsOfType looks at every component: for one-off use while a scene is built, in tools
// and in tests. Per-frame code walks a typed registry instead (Each<T>, for the types that
// derive from Registered<T>; see Registry.h). FindObjectOfType keeps its answer (null too) per
// type until a component joins or leaves any scene or an object is marked for destruction, so
// asking again costs a short search of the kept answers, not a scan.
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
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
    const std::type_info* type = &typeid(T);
    for (const Found& f : found_)
      if (f.type == type && f.contents == contents_) return static_cast<T*>(f.raw);
    T* hit = nullptr;
    for (auto& o : objects_)
      if (!o->destroyed())
        if ((hit = o->GetComponent<T>())) break;
    Remember(type, hit);
    return hit;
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

  // Visits the scene's components of registered type T, in scene order; see Registry.h.
  template <typename T, typename F> void Each(F&& f) {
    static_assert(std::is_base_of_v<Registered<T>, T>, "Each<T> needs T to derive from Registered<T>");
    int key = RegistryKey<T>();
    if (key < static_cast<int>(registries_.size()))
      registries_[key].ForEach([&](Component* c) { f(static_cast<T*>(c)); });
  }

 private:
  friend class Runtime;
  friend class GameObject;
  friend class Component;
  friend class LinkBase;

  // Lists a component that was added to, or moved into, this scene (at the end: the newest).
  void Adopt(Component* c);
  void Join(Component* c);
  void Leave(Component* c);
  // Leaves a hole where a destroyed or departed component was; holes are dropped in one pass
  // once they are many, so a destroy costs no search and no walk of the list.
  void DropComponent(Component* c);
  void CompactComponents();

  // The frame's walks go over these lists, not over every component: the live components that
  // are not started yet, and the live ones whose FixedUpdate / Update / LateUpdate is not known
  // to be the default. Each list keeps the order of components_ (by slot). A component joins
  // when it becomes live (Enlist), at its place, and one a walk finds no longer live leaves; an
  // entry keeps its slot when its component goes (a hole), so it can be found by a binary
  // search. A walk visits what a walk of components_ would: what is live when its turn comes,
  // among the components that existed when the walk began.
  enum Walk { kStartWalk, kFixedWalk, kUpdateWalk, kLateWalk, kWalkCount };
  struct WalkEntry {
    uint32_t slot;
    Component* c;
  };
  struct WalkList {
    std::vector<WalkEntry> entries;
    size_t holes = 0;
    size_t cursor = 0;  // the entry being visited, while walking
    bool walking = false;
  };
  void Enlist(Component* c);
  void CompactWalk(WalkList& w);
  WalkList walks_[kWalkCount];

  Runtime& rt_;
  std::string name_;
  int buildIndex_;
  bool activated_ = false;
  uint64_t nextOrder_ = 1;
  std::vector<Registry> registries_;                   // by RegistryKey; outlive the objects
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order (and arrival order)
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
  // What FindObjectOfType found, and the contents version it was found at (see Touched).
  struct Found {
    const std::type_info* type;
    void* raw;
    uint64_t contents;
  };
  void Remember(const std::type_info* type, void* raw) const;
  // Grows whenever what any FindObjectOfType would find may change: a component joins or leaves
  // a scene, or an object is marked for destruction. One counter for all scenes, since objects
  // move between them.
  static void Touched() { ++contents_; }

 public:
  // Grows whenever a component joins or leaves a scene or an object is marked for destruction.
  static uint64_t contentsVersion() { return contents_; }

 private:
  static inline uint64_t contents_ = 1;
  mutable std::vector<Found> found_;
  // What Find found by name, kept like found_: bots and game code ask for the same few names
  // every frame of a scene that holds thousands of objects.
  struct NameFound {
    std::string name;
    GameObject* object;
    uint64_t contents;
  };
  mutable std::vector<NameFound> names_;
  size_t holes_ = 0;                                   // nulls in components_
};

}  // namespace engine
