/*
 * Fills the links of components with providers found in the loaded scenes. ResolveLinks goes
 * through one component's links and counts and logs the outcome, while Resolve looks for a
 * provider, first in the scene's cache and then by a walk over its objects. Bind makes each
 * connection and records it on the target too, so both ends have to change together.
 */
#include "engine/core/Link.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace engine {

std::string TypeName(const std::type_info& t) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
  // the raw type name is returned.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(t.name());
}

LinkBase::LinkBase(Component* owner, const char* name, LinkNeed need, CastFn cast, TypeFn type)
    : owner_(owner), name_(name), need_(need), cast_(cast), type_(type) {
  if (owner_) owner_->links_.push_back(this);
}

LinkBase::~LinkBase() {
  // Takes this link out of the target's inbound list first; otherwise the target would keep a
  // pointer to a dead link.
  Clear();
  if (owner_) std::erase(owner_->links_, this);
}

void LinkBase::Bind(void* raw, Component* target) {
  // Leaving the old target before joining the new one keeps one inbound entry per bound link, even
  // when the same target is set twice.
  if (target_) std::erase(target_->inbound_, this);
  raw_ = raw;
  target_ = target;
  if (target_) target_->inbound_.push_back(this);
}

namespace {

// A component can be on its way out while its object stays, so both are checked.
bool Alive(const Component* c) { return !c->destroying() && !c->gameObject()->destroyed(); }

// The first component of `scene` (objects in creation order) that `link` takes.
std::pair<void*, Component*> FirstIn(const Scene& scene, LinkBase::CastFn cast) {
  for (auto& o : scene.objects()) {
    if (o->destroyed()) continue;
    for (auto& c : o->components())
      if (Alive(c.get()))
        if (void* p = cast(c.get())) return {p, c.get()};
  }
  return {nullptr, nullptr};
}

}  // namespace

bool LinkBase::Resolve(Scene& scene) {
  if (bound()) return true;
  const std::type_info& t = type();
  for (const auto& e : scene.linkCache_)
    if (*e.type == t && (!e.target || Alive(e.target))) {
      Bind(e.raw, e.target);
      return true;
    }
  auto found = FirstIn(scene, cast_);
  // Then the other scene that is loaded: the persistent one, or for a persistent piece the active one.
  Scene* other = &scene.runtime().persistentScene();
  if (other == &scene) other = scene.runtime().activeScene();
  if (!found.first && other && other != &scene) found = FirstIn(*other, cast_);
  // A miss is not cached, so a provider added later can still be found.
  if (!found.first) return false;
  // Replaces an entry whose target is no longer alive, so the type keeps one entry.
  std::erase_if(scene.linkCache_, [&](const auto& e) { return *e.type == t; });
  scene.linkCache_.push_back({&t, found.first, found.second});
  Bind(found.first, found.second);
  return true;
}

void ResolveLinks(Component& c, LinkReport& report, std::vector<const std::type_info*>& saidOptional) {
  Scene& scene = *c.gameObject()->scene();
  for (LinkBase* l : c.links()) {
    if (l->Resolve(scene)) {
      ++report.bound;
      continue;
    }
    if (!l->optional()) {
      ++report.missingRequired;
      log::Error("link missing: {} on '{}' needs '{}' ({}); nothing in scene '{}' provides it",
                 TypeName(typeid(c)), c.gameObject()->name, l->name(), TypeName(l->type()), scene.name());
      continue;
    }
    ++report.missingOptional;
    if (std::find(saidOptional.begin(), saidOptional.end(), &l->type()) != saidOptional.end()) continue;
    saidOptional.push_back(&l->type());
    log::Info("link absent: optional {} is not in scene '{}'; {} and the others that want it go without",
              TypeName(l->type()), scene.name(), TypeName(typeid(c)));
  }
}

}  // namespace engine
