#pragma once
// Typed registries: per scene, the components of a few engine types (cameras, lights, mesh
// renderers, line renderers, world texts, canvases) listed as they are added and destroyed, so
// that per-frame work walks those few instead of every component of the scene.
//
// A type joins by deriving from Registered<T> instead of Component (one registered type per
// component). Its components are listed from the moment they are added to an object until they
// are destroyed, disabled and inactive ones too (a walker checks isActiveAndEnabled() when it
// cares), in the order Scene::FindObjectsOfType gives: objects in the scene's order, then
// components in the order they were added. An object moved to the persistent scene takes its
// entries along. Walks skip components whose object is being destroyed, as FindObjectsOfType
// does.
//
// Walks are stable: a component that joins while a walk of its list is under way is listed when
// the outermost walk of that list ends (it is not visited by it); one that leaves is skipped at
// once and removed when the walk ends. The Scene owns its registries; entries are not owning.
#include "engine/core/Component.h"

#include <vector>

namespace engine {

namespace detail {
int NextRegistryKey();
}

template <typename T>
int RegistryKey() {
  static const int key = detail::NextRegistryKey();
  return key;
}

template <typename T>
class Registered : public Component {
 protected:
  Registered() { registryKey_ = RegistryKey<T>(); }
};

// One list; used by Scene.
class Registry {
 public:
  void Join(Component* c);
  void Leave(Component* c);
  size_t size() const { return items_.size(); }

  template <typename F> void ForEach(F&& f) {
    ++walking_;
    // Index loop over a list that cannot grow meanwhile; tombstones are skipped.
    for (size_t i = 0; i < items_.size(); ++i)
      if (Component* c = items_[i]; c && !Destroyed(c)) f(c);
    if (--walking_ == 0) Settle();
  }

 private:
  static bool Destroyed(const Component* c);
  static bool Before(const Component* a, const Component* b);
  void Insert(Component* c);
  void Settle();

  std::vector<Component*> items_;  // in scene order
  std::vector<Component*> joining_;
  bool holes_ = false;
  int walking_ = 0;
};

}  // namespace engine
