/*
 * Keeps a scene's objects in creation order and its components in slot order, along with the
 * shorter lists the Runtime walks each frame. A component's slot is both its index in components_
 * and its sort key in the walk lists, so entries are found by binary search. Removal leaves holes
 * to keep slots stable, and compaction later closes them and renumbers.
 */
#include "engine/core/Scene.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine {

Scene::Scene(Runtime& rt, std::string name, int buildIndex)
    : rt_(rt), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = obj.get();
  raw->id_ = rt_.nextObjectId_++;
  raw->handle_ = rt_.Register(raw);
  raw->sceneOrder_ = nextOrder_++;
  objects_.push_back(std::move(obj));
  if (parent) raw->transform().SetParent(&parent->transform(), false);
  return raw;
}

GameObject* Scene::Find(std::string_view name) const {
  // The version is compared before the object is touched, since an outdated entry may point to a
  // deleted one. A name that is not found is not kept and is searched for again.
  for (const NameFound& f : names_)
    if (f.name == name && f.contents == contents_ && f.object->scene() == this) return f.object;
  // The name first: it opens the object, while the destroyed flag lies several cache lines in,
  // and a walk of thousands of objects waits on every line it touches.
  for (auto& o : objects_)
    if (o->name == name && !o->destroyed()) {
      // An object made or brought in later comes later in the list, so what was first stays
      // first until something is destroyed (which moves the contents version) or it leaves.
      auto same = std::find_if(names_.begin(), names_.end(), [&](const NameFound& f) { return f.name == name; });
      if (same != names_.end())
        *same = {std::string(name), o.get(), contents_};
      else if (names_.size() < 32)
        names_.push_back({std::string(name), o.get(), contents_});
      return o.get();
    }
  return nullptr;
}

void Scene::Remember(const std::type_info* type, void* raw) const {
  for (Found& f : found_)
    if (f.type == type) {
      f = {type, raw, contents_};
      return;
    }
  found_.push_back({type, raw, contents_});
}

// Needs the owner's scene_ to name this scene already, or Enlist does nothing.
void Scene::Adopt(Component* c) {
  Touched();
  c->slot_ = static_cast<uint32_t>(components_.size());
  components_.push_back(c);
  Join(c);
  Enlist(c);
}

// Can be called repeatedly: the listed_ bits prevent double entries.
void Scene::Enlist(Component* c) {
  if (!c->live_ || c->owner_->scene_ != this) return;
  const bool wants[kWalkCount] = {!c->started_, !(c->skips_ & Component::kSkipsFixed),
                                  !(c->skips_ & Component::kSkipsUpdate), !(c->skips_ & Component::kSkipsLate)};
  for (int w = 0; w < kWalkCount; ++w) {
    if (!wants[w] || (c->listed_ & (1u << w))) continue;
    c->listed_ |= 1u << w;
    WalkList& list = walks_[w];
    auto it = std::lower_bound(list.entries.begin(), list.entries.end(), c->slot_,
                               [](const WalkEntry& e, uint32_t slot) { return e.slot < slot; });
    if (it != list.entries.end() && it->slot == c->slot_) {  // its own hole: back in place
      if (!it->c) --list.holes;
      it->c = c;
      continue;
    }
    size_t at = static_cast<size_t>(it - list.entries.begin());
    list.entries.insert(it, {c->slot_, c});
    // With the cursor at 3, an insertion at 1 moves the visited entry to 4, so the cursor follows;
    // otherwise that component would be visited twice.
    if (list.walking && at <= list.cursor) ++list.cursor;  // keep the walk on the entry it visits
  }
}

void Scene::Join(Component* c) {
  if (c->registryKey_ < 0) return;
  if (c->registryKey_ >= static_cast<int>(registries_.size())) registries_.resize(c->registryKey_ + 1);
  registries_[c->registryKey_].Join(c);
}

void Scene::Leave(Component* c) {
  if (c->registryKey_ >= 0 && c->registryKey_ < static_cast<int>(registries_.size()))
    registries_[c->registryKey_].Leave(c);
}

void Scene::DropComponent(Component* c) {
  Touched();
  Leave(c);
  if (c->slot_ < components_.size() && components_[c->slot_] == c) {
    components_[c->slot_] = nullptr;
    ++holes_;
  }
  for (WalkList& w : walks_) {
    auto it = std::lower_bound(w.entries.begin(), w.entries.end(), c->slot_,
                               [](const WalkEntry& e, uint32_t slot) { return e.slot < slot; });
    if (it != w.entries.end() && it->c == c) {
      it->c = nullptr;
      ++w.holes;
    }
  }
  // Lets the next scene's Enlist list the component afresh.
  c->listed_ = 0;
}

void Scene::CompactWalk(WalkList& w) {
  // Tolerates holes up to an eighth of the list: of 100 entries, 12 may be holes and the 13th
  // triggers the pass. From 256 holes on it runs whatever the size.
  if (w.walking || (w.holes * 8 <= w.entries.size() && w.holes < 256)) return;
  w.holes = 0;
  std::erase_if(w.entries, [](const WalkEntry& e) { return e.c == nullptr; });
}

void Scene::CompactComponents() {
  if (holes_ * 8 <= components_.size() && holes_ < 256) return;
  holes_ = 0;
  std::erase(components_, nullptr);
  // Erasing keeps the relative order, so the walk lists stay sorted under the new slots. Their
  // holes must go before the renumbering, which reads the slot through each entry's component.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = static_cast<uint32_t>(i);
  for (WalkList& w : walks_) {
    w.holes = 0;
    std::erase_if(w.entries, [](const WalkEntry& e) { return e.c == nullptr; });
    for (WalkEntry& e : w.entries) e.slot = e.c->slot_;
  }
}

}  // namespace engine
