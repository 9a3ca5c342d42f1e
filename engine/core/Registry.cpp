#include "engine/core/Registry.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <tuple>

namespace engine {

namespace detail {
int NextRegistryKey() {
  static int next = 0;
  return next++;
}
}  // namespace detail

// The place in the scene's order: the object's, then the component's among the scene's components.
bool Registry::Before(const Component* a, const Component* b) {
  return std::tie(a->owner_->sceneOrder_, a->slot_) < std::tie(b->owner_->sceneOrder_, b->slot_);
}

bool Registry::Destroyed(const Component* c) { return c->gameObject()->destroyed(); }

void Registry::Insert(Component* c) {
  auto it = std::lower_bound(items_.begin(), items_.end(), c, Before);
  if (it != items_.end() && *it == c) return;
  items_.insert(it, c);
}

void Registry::Join(Component* c) {
  if (walking_ > 0)
    joining_.push_back(c);
  else
    Insert(c);
}

void Registry::Leave(Component* c) {
  std::erase(joining_, c);
  if (walking_ > 0) {
    // Tombstones break the sort order for a search; the walk is rare enough to look linearly.
    if (auto it = std::find(items_.begin(), items_.end(), c); it != items_.end()) {
      *it = nullptr;
      holes_ = true;
    }
    return;
  }
  auto it = std::lower_bound(items_.begin(), items_.end(), c, Before);
  if (it != items_.end() && *it == c) items_.erase(it);
}

void Registry::Settle() {
  if (holes_) std::erase(items_, nullptr);
  holes_ = false;
  for (Component* c : std::exchange(joining_, {})) Insert(c);
}

}  // namespace engine
