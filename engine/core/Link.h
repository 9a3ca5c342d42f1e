#pragma once
// Link: a piece of the scene that a component needs (the sound player, the flow, the HUD...),
// declared as a member of the component and filled in by the scene, never copied by a builder:
//
//   engine::Link<ISoundFx> sound{this, "sound"};                      // required
//   engine::Link<IAds> ads{this, "ads", engine::LinkNeed::Optional};  // may be absent
//
// When a scene activates, after all its objects exist and before any OnCreate, every link that
// nothing has set yet is bound to the first component of the link's type in creation order (the
// link's own scene first, then the other loaded scene: the persistent one, or for a persistent
// piece the active one). A component added later is bound when it
// is added. A required link that nothing provides is one error line naming the component and
// the link; an absent optional one is one info line per type and scene. A builder or a test may
// still set a link by hand (`c->sound = &recorder;`); that wins over the scene.
//
// A link never dangles: when the component it points to is destroyed (or its scene unloaded),
// the link goes back to null, and the next activation binds it again. Main thread only.
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
class Scene;

enum class LinkNeed { Required, Optional };

// What a link needs of its type, defined once per type by UC_LINK_TARGET (LinkTarget.h) in the
// type's own source file: so a header may hold a link to a type it only declares, and a type
// that was never made a link target fails at link time, not quietly at run time.
template <typename T> void* LinkCast(Component* c);  // `c` as a T, else null
template <typename T> const std::type_info& LinkType();
template <typename T> Component* LinkComponentOf(T* p);  // `p` as a component, else null

std::string TypeName(const std::type_info& t);

class LinkBase {
 public:
  using CastFn = void* (*)(Component*);
  using TypeFn = const std::type_info& (*)();
  LinkBase(Component* owner, const char* name, LinkNeed need, CastFn cast, TypeFn type);
  LinkBase(const LinkBase&) = delete;
  LinkBase& operator=(const LinkBase&) = delete;
  ~LinkBase();

  const char* name() const { return name_; }
  bool optional() const { return need_ == LinkNeed::Optional; }
  bool bound() const { return raw_ != nullptr; }
  Component* owner() const { return owner_; }
  Component* target() const { return target_; }  // null when bound to something that is no component
  const std::type_info& type() const { return type_(); }

  // Binds to the first provider in `scene` (then the persistent scene); false if there is none.
  bool Resolve(Scene& scene);
  void Clear() { Bind(nullptr, nullptr); }

 protected:
  // `raw` is the provider as the link's own type, erased; `target` the same object as a component.
  void Bind(void* raw, Component* target);
  void* raw_ = nullptr;

 private:
  Component* owner_;
  Component* target_ = nullptr;
  const char* name_;
  LinkNeed need_;
  CastFn cast_;  // the provider as the link's type when `c` is one, else null
  TypeFn type_;
};

template <typename T>
class Link final : public LinkBase {
 public:
  Link(Component* owner, const char* name, LinkNeed need = LinkNeed::Required)
      : LinkBase(owner, name, need, &LinkCast<T>, &LinkType<T>) {}

  Link& operator=(T* p) {
    Bind(p, p ? LinkComponentOf<T>(p) : nullptr);
    return *this;
  }
  T* get() const { return static_cast<T*>(raw_); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return raw_ != nullptr; }
};

// What one scene activation found: counts for tests, and the log lines already said.
struct LinkReport {
  int bound = 0;
  int missingRequired = 0;
  int missingOptional = 0;
};

// Binds every unset link of `c` in its scene, logging what is missing; optional types already
// in `saidOptional` are not said again.
void ResolveLinks(Component& c, LinkReport& report, std::vector<const std::type_info*>& saidOptional);

}  // namespace engine
