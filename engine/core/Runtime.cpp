/*
 * Drives the frame and owns the state that outlives a frame: two scenes, the registry of object
 * handles, and the queues for destroys, loads, routines and delayed calls. Callbacks run from
 * Frame, from Activate or from the Send methods, and what they ask for is mostly queued rather
 * than done on the spot. inFrame_ and callbackDepth_ decide when the destroy queues may be
 * emptied, so raw component pointers stay usable during a walk. Handles are looked up again before
 * use, since an earlier callback may have removed what they name.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

Runtime* Runtime::current_ = nullptr;

// The persistent scene does not pass through Activate, so it is marked activated here and exists
// before any scene is loaded. Its build index of -1 cannot match a registered scene, as those
// count from 0.
Runtime::Runtime(uint64_t seed) : random(seed) {
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
  persistent_->activated_ = true;
  current_ = this;
}

// Shutdown comes first so that disable and destroy callbacks can still reach this Runtime through
// current(). The comparison keeps a pointer that now names another Runtime.
Runtime::~Runtime() {
  Shutdown();
  if (current_ == this) current_ = nullptr;
}

// Adding a system twice has no effect; registration order is the call order within a phase.
void Runtime::AddSystem(FrameSystem* s) {
  if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Runtime::RemoveSystem(FrameSystem* s) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

void Runtime::RunPhase(FramePhase p) {
  // Iterating a copy lets OnPhase add or remove systems. A system added here is first called in
  // the next phase, and one removed here may still get this call.
  auto copy = systems_;
  for (FrameSystem* s : copy) s->OnPhase(p, *this);
}

template <typename F>
void Runtime::ForEachWalking(int walk, F&& f) {
  // The same visits as a walk of every component, in the same order (see Scene.h). Components
  // added meanwhile (new ones, objects moved to the persistent scene) wait for the next walk.
  const uint8_t bit = static_cast<uint8_t>(1u << walk);
  for (Scene* s : {persistent_.get(), active_.get()}) {
    if (!s) continue;
    auto& list = s->walks_[walk];
    // New components take slots from components_.size() upwards, so this bound separates old from
    // new: with 10 components at the start, one added by a callback gets slot 10 and ends the
    // walk.
    const uint32_t end = static_cast<uint32_t>(s->components_.size());
    list.walking = true;
    // The size is read again each round and the cursor lives in the list, because Enlist may
    // insert entries during f and then shifts the cursor to match.
    for (list.cursor = 0; list.cursor < list.entries.size(); ++list.cursor) {
      // A copy, since an insertion during f can reallocate the entries.
      Scene::WalkEntry e = list.entries[list.cursor];
      if (e.slot >= end) break;  // the rest is newer than the walk
      if (!e.c) continue;
      if (e.c->live_ && f(e.c)) continue;
      // f may have inserted entries: the cursor was kept on this one.
      list.entries[list.cursor].c = nullptr;
      ++list.holes;
      // With the bit cleared, Enlist can list the component again if it becomes live later; until
      // then its entry stays as a hole.
      e.c->listed_ &= static_cast<uint8_t>(~bit);
    }
    list.walking = false;
    // Must follow the reset of walking: CompactWalk returns at once for a list being walked.
    s->CompactWalk(list);
  }
}

template <typename F>
void Runtime::ForEachLive(F&& f) {
  // Persistent objects first: they were there before the scene and outlive it.
  for (Scene* s : {persistent_.get(), active_.get()}) {
    if (!s) continue;
    // The count is fixed and access goes by index, so a callback that adds components neither
    // invalidates the loop nor has the new ones visited.
    size_t n = s->components_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = s->components_[i];
      if (c && c->live_) f(c);
    }
  }
}

// Takes the real delta; the scaled one feeds fixed steps, routines and most delayed calls. With
// timeScale 0 no time is added to the accumulator, while Update and LateUpdate still run.
void Runtime::Frame(float dt) {
  inFrame_ = true;
  time.unscaledDeltaTime = dt;
  time.deltaTime = dt * time.timeScale;
  time.time += time.deltaTime;
  time.unscaledTime += dt;
  ++time.frameCount;

  RunPhase(FramePhase::Input);

  // Fixed steps; a long stall does not make the simulation run away (at most 5 per frame).
  fixedAccumulator_ += time.deltaTime;
  float frameDelta = time.deltaTime;
  int steps = 0;
  // With a 0.02 s step, an empty accumulator and a delta of 0.05 s, two steps run and about 0.01 s
  // carries over to the next frame.
  while (fixedAccumulator_ >= time.fixedDeltaTime && steps < 5) {
    fixedAccumulator_ -= time.fixedDeltaTime;
    ++steps;
    // Code called from a fixed step reads the step length as deltaTime; the frame's own value is
    // put back after the loop.
    time.deltaTime = time.fixedDeltaTime;
    ForEachWalking(Scene::kFixedWalk, [](Component* c) {
      c->FixedUpdate();
      // The flag is read after the call, so a component that turns out to skip this callback
      // leaves the list after one visit.
      return !(c->skips_ & Component::kSkipsFixed);
    });
    RunPhase(FramePhase::FixedStep);
  }
  // After a 1 s stall five steps use 0.1 s, and the remaining 0.9 s is cut to one step of 0.02 s.
  // The rest of the backlog is dropped, so later frames do not have to catch up.
  if (steps == 5) fixedAccumulator_ = std::min<double>(fixedAccumulator_, time.fixedDeltaTime);
  time.deltaTime = frameDelta;

  ForEachWalking(Scene::kStartWalk, [](Component* c) {
    if (!c->started_) {
      // Set before Start runs: if Start switches the component off and on again, Enlist sees it as
      // started and does not queue a second Start.
      c->started_ = true;
      c->Start();
    }
    // Start runs once, so the entry leaves this list whether or not it was called here.
    return false;
  });
  ForEachWalking(Scene::kUpdateWalk, [](Component* c) {
    // A component created during the Start walk is already in this list but has not started. It
    // keeps its place and gets its first Update next frame, after its Start.
    if (!c->started_) return true;
    c->Update();
    return !(c->skips_ & Component::kSkipsUpdate);
  });

  StepRoutines();
  StepDelayed();
  RunPhase(FramePhase::Tweens);

  ForEachWalking(Scene::kLateWalk, [](Component* c) {
    if (!c->started_) return true;
    c->LateUpdate();
    return !(c->skips_ & Component::kSkipsLate);
  });
  RunPhase(FramePhase::Late);
  RunPhase(FramePhase::Render);

  // Runs while inFrame_ is still set, so a Destroy from these callbacks is queued and picked up by
  // the loop already running instead of starting a nested one.
  ProcessDestroys();
  inFrame_ = false;

  // One load at most is taken per frame. A LoadScene made during the frame already fills
  // pendingLoad_, so waiting operations stay listed until a later frame.
  for (auto& op : asyncLoads_) {
    op->progress = op->allowSceneActivation ? 1.f : 0.9f;
    if (op->allowSceneActivation && pendingLoad_.empty()) {
      pendingLoad_ = op->scene;
      op->isDone = true;
    }
  }
  std::erase_if(asyncLoads_, [](auto& op) { return op->isDone; });
  // The exchange empties pendingLoad_ before the load starts and hands DoLoad a string of its own,
  // so the request is not repeated next frame.
  if (!pendingLoad_.empty()) DoLoad(std::exchange(pendingLoad_, {}));
}

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(std::string name, SceneBuilder build) {
  builders_.emplace_back(std::move(name), std::move(build));
}

// Several calls within one frame overwrite each other, so the last name wins.
bool Runtime::LoadScene(const std::string& name) {
  auto it = std::find_if(builders_.begin(), builders_.end(), [&](auto& b) { return b.first == name; });
  if (it == builders_.end()) {
    log::Error("scene '{}' is not registered", name);
    return false;
  }
  if (inFrame_)
    pendingLoad_ = name;
  else
    DoLoad(name);
  return true;
}

bool Runtime::LoadScene(int index) {
  if (index < 0 || index >= static_cast<int>(builders_.size())) {
    log::Error("no scene with index {}", index);
    return false;
  }
  return LoadScene(builders_[index].first);
}

std::shared_ptr<AsyncSceneLoad> Runtime::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncSceneLoad>();
  op->scene = name;
  if (std::none_of(builders_.begin(), builders_.end(), [&](auto& b) { return b.first == name; })) {
    log::Error("scene '{}' is not registered", name);
    // Done from the start and not queued, so a caller waiting on isDone does not wait forever for
    // an unknown scene.
    op->isDone = true;
    return op;
  }
  asyncLoads_.push_back(op);
  return op;
}

std::shared_ptr<AsyncSceneLoad> Runtime::LoadSceneAsync(int index) {
  if (index < 0 || index >= static_cast<int>(builders_.size())) {
    log::Error("no scene with index {}", index);
    auto op = std::make_shared<AsyncSceneLoad>();
    op->isDone = true;
    return op;
  }
  return LoadSceneAsync(builders_[index].first);
}

void Runtime::DoLoad(const std::string& name) {
  auto it = std::find_if(builders_.begin(), builders_.end(), [&](auto& b) { return b.first == name; });
  if (it == builders_.end()) return;
  // The old scene is gone, its destroy callbacks run, before the new one is built. The new scene
  // is made active before its builder runs, so builder code already sees it through activeScene().
  UnloadScene(active_);
  auto scene = std::make_unique<Scene>(*this, name, static_cast<int>(it - builders_.begin()));
  active_ = std::move(scene);
  it->second(*active_);
  // Raised before Activate, so callbacks run during activation already see the new count.
  ++sceneLoads_;
  // A scene's physics steps keep the same beat against its frames whenever it is loaded: a
  // scene loaded after a loading screen plays out as one loaded first.
  fixedAccumulator_ = 0;
  Activate(*active_);
}

void Runtime::Activate(Scene& s) {
  // Holds back deletion until this function ends, which keeps the pointers in roots valid even if
  // a callback destroys one of those objects.
  CallbackScope scope(*this);
  // Every object of the scene exists now: bind the links before anything is created, and
  // those of persistent pieces that lost theirs with the scene before.
  for (Scene* scene : {persistent_.get(), &s}) {
    if (scene == persistent_.get() && &s == persistent_.get()) continue;
    for (auto& o : scene->objects_)
      for (auto& c : o->components_)
        if (scene == &s || std::any_of(c->links_.begin(), c->links_.end(), [](LinkBase* l) { return !l->bound(); }))
          ResolveLinks(*c, scene->linkReport_, scene->saidOptional_);
  }
  s.activated_ = true;
  // Roots in creation order, each subtree parents first. A callback may move objects out of
  // the scene (DontDestroyOnLoad) or add new ones: walk a snapshot, skip what has left.
  std::vector<GameObject*> roots;
  for (auto& o : s.objects_)
    if (!o->parent()) roots.push_back(o.get());
  for (GameObject* o : roots)
    if (o->scene_ == &s && !o->destroyed() && !o->parent()) o->RefreshTree();
}

// Queues just the roots, as DestroyNow takes the children along. Objects already pending are
// covered by an earlier queue entry. The scene stays reachable until its callbacks have run.
void Runtime::UnloadScene(std::unique_ptr<Scene>& s) {
  if (!s) return;
  for (auto& o : s->objects_)
    if (!o->parent() && !o->pendingDestroy_) destroyQueue_.push_back(o->handle_);
  ProcessDestroys();
  s.reset();
}

void Runtime::DontDestroyOnLoad(GameObject* root) {
  if (!root || root->parent()) {
    log::Warn("DontDestroyOnLoad takes a root object");
    return;
  }
  Scene* from = root->scene_;
  if (from == persistent_.get()) return;
  std::vector<GameObject*> tree;
  std::function<void(GameObject*)> collect = [&](GameObject* o) {
    tree.push_back(o);
    for (Transform* t : o->transform().children()) collect(t->gameObject());
  };
  // The tree is gathered in full before anything moves, parents ahead of children, and the objects
  // arrive in the persistent scene in that order.
  collect(root);
  for (GameObject* o : tree) {
    auto it = FindObject(*from, o);
    if (it == from->objects_.end()) {
      log::Error("DontDestroyOnLoad: '{}' is not in the scene '{}' it names; left where it is", o->name, from->name());
      continue;
    }
    // Ownership moves before the erase; otherwise erasing the entry would delete the object.
    persistent_->objects_.push_back(std::move(*it));
    from->objects_.erase(it);
    // Slots and walk entries belong to one scene, so components are dropped from the old one
    // before Adopt assigns new ones. scene_ must change in between, because Enlist ignores a
    // component whose owner is in another scene.
    for (auto& c : o->components_) from->DropComponent(c.get());
    o->scene_ = persistent_.get();
    // A fresh order number keeps the persistent list sorted, which the binary search in FindObject
    // depends on.
    o->sceneOrder_ = persistent_->nextOrder_++;
    for (auto& c : o->components_) persistent_->Adopt(c.get());
  }
}

// ---------------------------------------------------------------- objects

std::vector<std::unique_ptr<GameObject>>::iterator Runtime::FindObject(Scene& s, const GameObject* o) {
  // The list grows in sceneOrder_: a binary search, not a walk.
  auto it = std::lower_bound(s.objects_.begin(), s.objects_.end(), o->sceneOrder_,
                             [](const std::unique_ptr<GameObject>& p, uint64_t order) { return p->sceneOrder_ < order; });
  return it != s.objects_.end() && it->get() == o ? it : s.objects_.end();
}

ObjectHandle Runtime::Register(GameObject* o) { return registry_.Insert(o); }
void Runtime::Unregister(ObjectHandle h) { registry_.Erase(h); }

// An object marked for destruction stays registered until DestroyNow, yet counts as gone here.
GameObject* Runtime::Resolve(ObjectHandle h) const {
  auto p = registry_.Get(h);
  return (p && !(*p)->destroyed()) ? *p : nullptr;
}

// Marks the whole subtree at once but queues its top object alone. Deletion follows immediately
// outside frames and callbacks, otherwise at the next flush.
void Runtime::Destroy(GameObject* obj) {
  if (!obj || obj->pendingDestroy_) return;
  std::function<void(GameObject*)> mark = [&](GameObject* o) {
    o->pendingDestroy_ = true;
    for (Transform* t : o->transform().children()) mark(t->gameObject());
  };
  mark(obj);
  Scene::Touched();  // destroyed() is true from now on
  destroyQueue_.push_back(obj->handle_);
  if (!inFrame_ && callbackDepth_ == 0) ProcessDestroys();
}

// Does not mark the component: it stays live and can still get callbacks until ProcessDestroys
// retires it.
void Runtime::Destroy(Component* c) {
  if (!c || c->destroying_) return;
  componentDestroyQueue_.push_back(c);
  if (!inFrame_ && callbackDepth_ == 0) ProcessDestroys();
}

// With nested scopes, leaving the inner one (depth 2 to 1) does nothing; leaving the outer one (1
// to 0) empties the queues.
Runtime::CallbackScope::~CallbackScope() {
  if (--rt_.callbackDepth_ == 0 && !rt_.inFrame_) rt_.ProcessDestroys();
}

// Detaches a component from all that refers to it but does not free it; the caller does that.
// OnDestroy is limited to components whose creation took place.
void Runtime::RetireComponent(Component* c) {
  c->destroying_ = true;
  Scene::Touched();  // its own callbacks below may already look for its kind
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
  if (c->created_) c->OnDestroy();
  // Comes after the callbacks, so a delayed call that OnDisable or OnDestroy sets up for this
  // component is cancelled too.
  StopRoutinesOf(c);
  CancelInvokesOf(c);
  // Works on a copy, so the loop holds even if Clear changes inbound_.
  for (LinkBase* l : std::vector<LinkBase*>(c->inbound_)) l->Clear();
  for (LinkBase* l : c->links_) l->Clear();
  for (Scene* scene : {persistent_.get(), active_.get()})
    if (scene) std::erase_if(scene->linkCache_, [c](const auto& e) { return e.target == c; });
  c->owner_->scene_->DropComponent(c);
}

void Runtime::DestroyNow(GameObject* obj) {
  // A copy of the child list, because each child detaches itself while it is destroyed.
  auto kids = obj->transform().children();
  for (Transform* t : kids) DestroyNow(t->gameObject());
  for (auto& c : obj->components_)
    if (!c->destroying_) RetireComponent(c.get());
  // Systems are told while the object still exists, with its components retired but not yet freed.
  for (FrameSystem* s : systems_) s->OnObjectDestroyed(*obj);
  Unregister(obj->handle_);
  Scene* scene = obj->scene_;
  obj->transform_.DetachAll();
  if (auto it = FindObject(*scene, obj); it != scene->objects_.end()) scene->objects_.erase(it);  // deletes obj
}

void Runtime::ProcessDestroys() {
  // Destroy callbacks may destroy more; loop until the queues are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Components go before objects: the queue holds raw pointers, and deleting an owner first
    // would leave them dangling. Taking the queue out by exchange sends new requests to the next
    // round.
    auto comps = std::exchange(componentDestroyQueue_, {});
    for (Component* c : comps) {
      if (c->destroying_) continue;
      RetireComponent(c);
      auto& list = c->owner_->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    auto objs = std::exchange(destroyQueue_, {});
    for (ObjectHandle h : objs)
      if (GameObject** o = registry_.Get(h)) DestroyNow(*o);  // else gone with an ancestor
  }
  // Compaction renumbers slots, so it waits until the queues are empty.
  for (Scene* s : {persistent_.get(), active_.get()})
    if (s) s->CompactComponents();
}

// ---------------------------------------------------------------- lifecycle

void Runtime::SendPause(bool paused) {
  CallbackScope scope(*this);
  ForEachLive([&](Component* c) { c->OnApplicationPause(paused); });
}
void Runtime::SendFocus(bool focused) {
  CallbackScope scope(*this);
  ForEachLive([&](Component* c) { c->OnApplicationFocus(focused); });
}
void Runtime::SendQuit() {
  CallbackScope scope(*this);
  ForEachLive([](Component* c) { c->OnApplicationQuit(); });
}

// The active scene goes first, while persistent objects still exist for its callbacks. The
// persistent Scene itself is kept, so a repeated call, as from the destructor, finds only what was
// added since.
void Runtime::Shutdown() {
  UnloadScene(active_);
  if (persistent_) {
    for (auto& o : persistent_->objects_)
      if (!o->parent() && !o->pendingDestroy_) destroyQueue_.push_back(o->handle_);
    ProcessDestroys();
  }
}

// ---------------------------------------------------------------- routines and delayed calls

RoutineHandle Runtime::StartRoutine(Component* owner, Routine r) {
  if (!r.valid()) return {};
  if (!owner || !owner->gameObject()->activeInHierarchy() || owner->destroying_) {
    log::Warn("routine not started: its owner '{}' is inactive", owner ? owner->gameObject()->name : "?");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->owner = owner;
  entry->routine = std::move(r);
  RoutineEntry* raw = entry.get();
  // Inserted before Begin so that StopRoutinesOf can find it while it runs. The raw pointer
  // survives growth of the map because the entry is on the heap.
  RoutineHandle h = routines_.Insert(std::move(entry));
  raw->running = true;
  raw->routine.Begin(time.frameCount);
  raw->running = false;
  if (raw->routine.done() || raw->stop) {
    routines_.Erase(h);
    return {};
  }
  return h;
}

void Runtime::StopRoutine(RoutineHandle h) {
  auto* e = routines_.Get(h);
  if (!e) return;
  // A routine may stop itself, and erasing it would destroy it in mid-execution. The flag leaves
  // the erase to whoever is running it.
  if ((*e)->running)
    (*e)->stop = true;
  else
    routines_.Erase(h);
}

void Runtime::StopRoutinesOf(Component* owner) {
  std::vector<RoutineHandle> hs;
  routines_.ForEach([&](RoutineHandle h, std::unique_ptr<RoutineEntry>& e) {
    if (e->owner == owner) hs.push_back(h);
  });
  for (auto h : hs) StopRoutine(h);
}

void Runtime::StepRoutines() {
  std::vector<RoutineHandle> hs;
  hs.reserve(routines_.size());
  routines_.ForEach([&](RoutineHandle h, std::unique_ptr<RoutineEntry>&) { hs.push_back(h); });
  // Walks a snapshot: routines started meanwhile first advance next frame, and those stopped
  // meanwhile fail the lookup.
  for (RoutineHandle h : hs) {
    auto* slot = routines_.Get(h);
    if (!slot) continue;
    RoutineEntry* e = slot->get();  // stable: entries are heap-held
    e->running = true;
    bool finished = e->routine.Advance(time.deltaTime, time.unscaledDeltaTime, time.frameCount);
    e->running = false;
    if (finished || e->stop) routines_.Erase(h);
  }
}

DelayHandle Runtime::Invoke(Component* owner, std::function<void()> fn, float seconds, bool unscaled) {
  auto e = std::make_unique<DelayEntry>();
  e->owner = owner;
  e->fn = std::move(fn);
  e->remaining = seconds;
  e->unscaled = unscaled;
  // The countdown starts in the next frame. A 0.05 s delay set in frame 100 at 0.02 s per frame
  // has 0.03 left after frame 101, 0.01 after 102, and fires in 103.
  e->sinceFrame = time.frameCount;
  return delayed_.Insert(std::move(e));
}

void Runtime::CancelInvoke(DelayHandle h) { delayed_.Erase(h); }

void Runtime::CancelInvokesOf(Component* owner) {
  std::vector<DelayHandle> hs;
  delayed_.ForEach([&](DelayHandle h, std::unique_ptr<DelayEntry>& e) {
    if (e->owner == owner) hs.push_back(h);
  });
  for (auto h : hs) delayed_.Erase(h);
}

void Runtime::StepDelayed() {
  std::vector<DelayHandle> hs;
  delayed_.ForEach([&](DelayHandle h, std::unique_ptr<DelayEntry>&) { hs.push_back(h); });
  for (DelayHandle h : hs) {
    auto* slot = delayed_.Get(h);
    if (!slot) continue;
    DelayEntry* e = slot->get();
    if (time.frameCount <= e->sinceFrame) continue;
    e->remaining -= e->unscaled ? time.unscaledDeltaTime : time.deltaTime;
    if (e->remaining > 0) continue;
    // The function is moved out and its entry erased before the call, so it can cancel its own
    // handle or schedule itself again without touching freed memory.
    auto fn = std::move(e->fn);
    delayed_.Erase(h);
    if (fn) fn();
  }
}

}  // namespace engine
