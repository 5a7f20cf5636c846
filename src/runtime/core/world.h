#pragma once
// The world: the engine and everything it owns. Scenes and their objects, the per-phase
// lists of components, the routine scheduler, frame pumps, the frame loop over a clock, and
// the process state (registries, facades, the application's statics) that would otherwise
// be statics. One world is current at a time; the engine facades read it. Building a world
// is the whole set-up of a run and its destructor the whole teardown: objects go first, then
// the process state in reverse order of making.
#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/process_state.h"

namespace engine {

class World {
 public:
  explicit World(std::unique_ptr<IClock> clock);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();

  // One frame: posted actions, scene loads, Start, fixed steps, pumps, Update, routines,
  // LateUpdate, resource loads, end of frame, deferred destruction.
  void Step();
  // Steps frames until `keepRunning` says no, the application quits, or `maxFrames` ran
  // (0: no limit). Runs the quit hooks when the application quits. Returns frames run.
  int64_t Run(const std::function<bool()>& keepRunning = {}, int64_t maxFrames = 0);
  // Delivers the quit notification and the components' OnApplicationQuit, once.
  void RunQuit();

  // Work polled once per frame that must never block (the web transport).
  int AddPump(std::function<void()> pump);
  void RemovePump(int id);

  IClock& clock() { return *_clock; }

  // --- used by the engine facades and objects ---
  struct TimeState {
    int64_t frameCount = 0;
    double deltaTime = 0, unscaledDeltaTime = 0, time = 0, unscaledTime = 0, realtime = 0;
    double timeScale = 1;
    double fixedAccumulator = 0;
  };
  TimeState& timeState() { return _time; }

  Scene* activeScene() const { return _activeScene; }
  // Where new root objects go: the scene being built, else the active one.
  Scene* creationScene() const { return _building ? _building : _activeScene; }
  std::vector<Scene*> loadedScenes() const;
  Scene* sceneByName(const std::string& name) const;
  Scene& dontDestroyScene() { return *_dontDestroy; }
  void RequestLoad(const std::string& name, LoadSceneMode mode, std::shared_ptr<AsyncOperation::State> state);
  void RequestUnload(const std::string& name, std::shared_ptr<AsyncOperation::State> state);
  void RequestResourceLoad(std::shared_ptr<ResourceRequest::State> state, std::string path);
  int AddSceneListener(std::function<void(const std::string&, const std::string&)> listener);
  void RemoveSceneListener(int id);
  void NotifyScene(const std::string& name, const std::string& action);
  int AddTemplateSceneListener(std::function<void(const std::string&, const std::string&)> listener);
  void RemoveTemplateSceneListener(int id);
  void NotifyTemplateScene(const std::string& name, const std::string& action);

  void QueueDestroy(Object* object);
  void OnComponentEnabled(Component* c);
  void OnComponentDisabled(Component* c);
  void ForgetComponent(Component* c);
  void Schedule(const detail::ContextRef& ctx, std::coroutine_handle<> h, detail::Wait wait);
  void TrackRoot(const detail::ContextRef& ctx);
  void UntrackRoot(detail::TaskContext* ctx);
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c);
  void DeliverFocus(bool focused);

 private:
  using Entry = detail::ScheduledEntry;
  struct TimedEntry {
    Entry entry;
    double until;
    bool realTime;
  };
  struct ConditionEntry {
    Entry entry;
    std::function<bool()> condition;
  };
  struct PendingLoad {
    bool unload = false;
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<AsyncOperation::State> state;
  };
  enum Phase { PhaseUpdate, PhaseLate, PhaseFixed, PhaseCount };

  void AdvanceTime();
  void DrainPosted();
  void ApplySceneRequests();
  void LoadSceneNow(const std::string& name, LoadSceneMode mode);
  void UnloadSceneNow(Scene* scene);
  void StartPending();
  void RunPhase(Phase phase);
  void Compact(Phase phase);
  void RunRoutines();
  void RunEndOfFrame();
  void RunResourceLoads();
  void RunContacts();
  void DestroyPending();
  void DestroyObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void StopAllRoots();

  ProcessState _state;  // first made, last destroyed
  std::unique_ptr<IClock> _clock;
  TimeState _time;
  bool _firstFrame = true;

  std::vector<std::unique_ptr<Scene>> _scenes;  // loaded, in load order
  std::unique_ptr<Scene> _dontDestroy;
  Scene* _activeScene = nullptr;
  Scene* _building = nullptr;
  std::vector<PendingLoad> _sceneRequests;
  std::vector<std::pair<std::shared_ptr<ResourceRequest::State>, std::string>> _resourceRequests;
  std::map<int, std::function<void(const std::string&, const std::string&)>> _sceneListeners;
  std::map<int, std::function<void(const std::string&, const std::string&)>> _templateSceneListeners;
  int _nextListenerId = 0;

  std::vector<Component*> _phase[PhaseCount];
  bool _phaseDirty[PhaseCount] = {};
  int _iterating[PhaseCount] = {};
  std::vector<Handle<Component>> _pendingStart;  // may hold one twice; Start runs once
  bool _closing = false;                         // the destructor is tearing everything down

  std::vector<Entry> _nextFrame;
  std::vector<Entry> _resuming;
  std::vector<Entry> _endOfFrame;
  std::vector<TimedEntry> _timed;
  std::vector<ConditionEntry> _conditions;
  std::vector<detail::ContextRef> _roots;

  std::vector<Handle<Object>> _pendingDestroy;
  std::vector<Collider2D*> _colliders;
  std::map<std::pair<Collider2D*, Collider2D*>, bool> _contacts;  // pair -> still touching

  std::map<int, std::function<void()>> _pumps;
  int _nextPumpId = 0;
  bool _quitDone = false;
};

}  // namespace engine

namespace runtime {
using World = engine::World;
}
