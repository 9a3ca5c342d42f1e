#pragma once
// Component: the unit of game behaviour, attached to one GameObject, which owns it.
//
// Lifecycle, in this fixed order (the Runtime drives it; see Runtime.h for the frame):
//   OnCreate   once, when the component first exists on an active object of a running scene
//              (on scene activation, objects are visited in creation order, parents before
//              children; each component gets OnCreate then OnEnable before the next one);
//   OnEnable   each time it becomes enabled and its object active in the hierarchy;
//   Start      once, before its first Update, at the start of the update step; components
//              that are pending start in creation order;
//   FixedUpdate / OnTriggerEnter / OnTriggerExit   in each physics step;
//   Update, then LateUpdate   every frame while enabled;
//   OnApplicationPause / OnApplicationFocus / OnApplicationQuit   when the platform says so;
//   OnDisable  each time it stops being enabled and active (also right before OnDestroy);
//   OnDestroy  once, at the end of the frame in which it or its object was destroyed;
//              children's components go before their parent's.
// Deactivating or destroying the object ends the routines and delayed calls the component
// started; merely disabling the component does not (they are the object's).
// A component never deletes itself or its object: it asks Runtime::Destroy.
#include "engine/core/Handle.h"
#include "engine/core/Link.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Runtime;

using DelayHandle = Handle<struct DelayTag>;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject* gameObject() const { return owner_; }
  Transform* transform() const;
  Runtime& runtime() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, its object active in the hierarchy, created and not being destroyed.
  bool isActiveAndEnabled() const { return live_; }
  bool destroying() const { return destroying_; }
  // The links this component declared (its Link members), in declaration order.
  const std::vector<LinkBase*>& links() const { return links_; }

  RoutineHandle StartRoutine(Routine r);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();
  // Calls `fn` after `seconds` of scaled (or unscaled) time; ends with the owner like a routine.
  DelayHandle Invoke(std::function<void()> fn, float seconds, bool unscaled = false);
  void CancelInvoke(DelayHandle h);

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults of the per-frame callbacks note that they are not overridden, so the frame's
  // walks leave the component out of them from then on (Scene's per-frame lists).
  virtual void FixedUpdate() { skips_ |= kSkipsFixed; }
  virtual void OnTriggerEnter(GameObject& /*other*/) {}
  virtual void OnTriggerExit(GameObject& /*other*/) {}
  virtual void Update() { skips_ |= kSkipsUpdate; }
  virtual void LateUpdate() { skips_ |= kSkipsLate; }
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class Runtime;
  friend class LinkBase;
  friend class Registry;
  template <typename> friend class Registered;
  // Brings the callbacks in line with the current state of the component and its object.
  void Refresh();

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;
  bool destroying_ = false;
  std::vector<LinkBase*> links_;    // declared by this component
  std::vector<LinkBase*> inbound_;  // other components' links bound to this one
  // Bookkeeping of the scene's lists (Registry.h): its index among the scene's components, the
  // typed registry it joins (-1: none), the per-frame callbacks it does not override.
  uint32_t slot_ = 0;
  int registryKey_ = -1;
  enum : uint8_t { kSkipsFixed = 1, kSkipsUpdate = 2, kSkipsLate = 4 };
  uint8_t skips_ = 0;
  uint8_t listed_ = 0;  // bit per walk of Scene's per-frame lists it is on
};

}  // namespace engine
