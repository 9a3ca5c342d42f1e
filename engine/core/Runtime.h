#pragma once
// Runtime: the frame loop, the scenes, time, the random generator, routines and delayed calls.
//
// One frame (Frame(dt)), always in this order:
//   1. FramePhase::Input systems (platform events, touches, keys, lifecycle)
//   2. zero or more fixed steps at Time::fixedDeltaTime (50 Hz): FixedUpdate of every live
//      component, then FramePhase::FixedStep systems (physics and its trigger callbacks)
//   3. Start of pending components, then Update of every live component, in creation order
//   4. routines, then delayed calls that are due, then FramePhase::Tweens systems
//   5. LateUpdate of every live component, then FramePhase::Late systems
//   6. FramePhase::Render systems (none when headless)
//   then deferred work: objects destroyed this frame (children first), a pending scene load.
// Objects or components created during the walk join the walk next frame. Only one Runtime
// exists at a time; Runtime::current() reaches it. Main thread only.
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class FramePhase { Input, FixedStep, Tweens, Late, Render };

// A piece of the engine that takes part in the frame (input, physics, tweens, render...).
// Systems are owned by whoever creates them and must outlive their registration.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void OnPhase(FramePhase, Runtime&) {}
  virtual void OnObjectDestroyed(GameObject&) {}
};

// A scene load started with activation held back (a loading screen shows its progress).
struct AsyncSceneLoad {
  std::string scene;
  bool allowSceneActivation = true;
  float progress = 0;  // 0.9 while held back, 1 when done
  bool isDone = false;
};

class Runtime {
 public:
  explicit Runtime(uint64_t seed = 1);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  static Runtime* current() { return current_; }

  Time time;
  Random random;

  // --- frame
  void Frame(float realDeltaSeconds);
  void AddSystem(FrameSystem* s);
  void RemoveSystem(FrameSystem* s);
  bool inFrame() const { return inFrame_; }

  // Held while engine code is inside a component's callback outside a frame: destruction asked
  // for then waits until the outermost callback has returned, so no callback ever runs on, or
  // returns into, a deleted component.
  class CallbackScope {
   public:
    explicit CallbackScope(Runtime& rt) : rt_(rt) { ++rt_.callbackDepth_; }
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

   private:
    Runtime& rt_;
  };

  // --- scenes
  using SceneBuilder = std::function<void(Scene&)>;
  void RegisterScene(std::string name, SceneBuilder build);
  // Loads now when called outside a frame, else at the end of the current frame. Unknown
  // names are logged and ignored. Returns false for an unknown name.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  int sceneCount() const { return static_cast<int>(builders_.size()); }
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name);
  // By build index (the order of registration); an index out of range is logged and the
  // returned load is already done, naming no scene.
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(int buildIndex);
  // Raised each time a scene is activated: a caller that must react to a scene change compares
  // it with the value it saw last (a new scene may reuse the address of the one it replaced).
  uint64_t sceneLoads() const { return sceneLoads_; }
  Scene* activeScene() const { return active_.get(); }
  Scene& persistentScene() { return *persistent_; }
  void DontDestroyOnLoad(GameObject* root);

  // --- objects
  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  GameObject* Resolve(ObjectHandle h) const;

  // --- application lifecycle
  void SendPause(bool paused);
  void SendFocus(bool focused);
  void SendQuit();
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Unloads every scene, running the disable and destroy callbacks.
  void Shutdown();

  // --- used by Component
  RoutineHandle StartRoutine(Component* owner, Routine r);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(Component* owner);
  DelayHandle Invoke(Component* owner, std::function<void()> fn, float seconds, bool unscaled);
  void CancelInvoke(DelayHandle h);
  void CancelInvokesOf(Component* owner);
  size_t routineCount() const { return routines_.size(); }

 private:
  friend class GameObject;
  friend class Scene;

  struct RoutineEntry {
    Component* owner = nullptr;
    Routine routine;
    bool running = false;
    bool stop = false;
  };
  struct DelayEntry {
    Component* owner = nullptr;
    std::function<void()> fn;
    double remaining = 0;
    bool unscaled = false;
    uint64_t sinceFrame = 0;
  };

  void Activate(Scene& s);
  void RunPhase(FramePhase p);
  template <typename F> void ForEachLive(F&& f);
  // Walks one of the scenes' per-frame lists; `f` returns false when the component can leave it.
  template <typename F> void ForEachWalking(int walk, F&& f);
  void StepRoutines();
  void StepDelayed();
  void ProcessDestroys();
  void DestroyNow(GameObject* obj);
  static std::vector<std::unique_ptr<GameObject>>::iterator FindObject(Scene& s, const GameObject* o);
  void RetireComponent(Component* c);
  void DoLoad(const std::string& name);
  void UnloadScene(std::unique_ptr<Scene>& s);
  ObjectHandle Register(GameObject* o);
  void Unregister(ObjectHandle h);

  static Runtime* current_;
  std::vector<FrameSystem*> systems_;
  std::vector<std::pair<std::string, SceneBuilder>> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::string pendingLoad_;
  std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads_;
  std::vector<ObjectHandle> destroyQueue_;  // handles: an entry gone with an ancestor fails its lookup
  std::vector<Component*> componentDestroyQueue_;
  SlotMap<std::unique_ptr<RoutineEntry>, RoutineTag> routines_;
  SlotMap<std::unique_ptr<DelayEntry>, DelayTag> delayed_;
  SlotMap<GameObject*, GameObject> registry_;
  uint64_t nextObjectId_ = 1;
  uint64_t sceneLoads_ = 0;
  double fixedAccumulator_ = 0;
  bool inFrame_ = false;
  int callbackDepth_ = 0;
  bool quitRequested_ = false;
};

}  // namespace engine
