/*
 * Runs the engine frame by frame and owns the scenes, the waiting coroutines and the lists of
 * components to call. Step sets the order of a frame, and later stages rely on earlier ones: time
 * is fixed first, posted actions and scene changes come before Start, and queued destruction comes
 * last. Scene, resource and destroy requests are queued when made and carried out at their own
 * stage. Hooks may change almost anything while a stage runs, so lists are moved out, copied, held
 * through handles or left with null gaps while they are walked.
 */
#include "runtime/core/world.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "runtime/core/application_state.h"
#include "runtime/core/main_thread_queue.h"
#include "runtime/core/scene_registry.h"
#include "runtime/log/log_setup.h"

namespace engine {

namespace {
World* g_current = nullptr;
constexpr double kMaxDelta = 1.0 / 3.0;  // a long stall is not replayed as many fixed steps
}  // namespace

World::World(std::unique_ptr<IClock> clock) : _clock(std::move(clock)) {
  // Set before the rest is made, so that code called from here on finds this world through
  // Current().
  g_current = this;  // the process state already refused a second engine
  detail::g_nextFrameQueue = &_nextFrame;
  runtime::StartEngineLog();  // first, so that everything made later may still log at the end
  // The thread that builds the world becomes the main thread.
  runtime::MainThreadQueue::Instance().BindToCurrentThread();
  _dontDestroy = std::make_unique<Scene>("DontDestroyOnLoad");
  // Marked by hand, since this scene and the first one below do not go through LoadSceneNow.
  _dontDestroy->_loaded = true;
  auto first = std::make_unique<Scene>("Untitled");
  first->_loaded = true;
  _activeScene = first.get();
  _scenes.push_back(std::move(first));
}

World::~World() {
  // Tasks end first, while the objects their frames may refer to still exist.
  StopAllRoots();
  // Objects go without hooks: the process is closing the world, not the game.
  _closing = true;
  _scenes.clear();
  _dontDestroy.reset();
  // With _closing set, components did not take themselves out of these lists as they went, so the
  // lists now point to destroyed components and are cleared without being read.
  for (auto& list : _phase) list.clear();
  _pendingStart.clear();
  _colliders.clear();
  // Destructors above may have started or scheduled tasks again; they are dropped while the world
  // can still be reached.
  StopAllRoots();
  detail::g_nextFrameQueue = nullptr;
  g_current = nullptr;
}

World* World::Current() { return g_current; }

int World::AddPump(std::function<void()> pump) {
  int id = ++_nextPumpId;
  _pumps.emplace(id, std::move(pump));
  return id;
}

void World::RemovePump(int id) { _pumps.erase(id); }

void World::Step() {
  AdvanceTime();
  DrainPosted();
  ApplySceneRequests();
  StartPending();
  _time.fixedAccumulator += _time.deltaTime;
  // A frame runs as many fixed steps as fit: with a step of 0.02 and 0.05 of scaled time it runs
  // two and carries 0.01 over. The 1e-9 lets a sum that rounding left just short still count as a
  // full step.
  while (_time.fixedAccumulator >= Time::fixedDeltaTime - 1e-9) {
    _time.fixedAccumulator -= Time::fixedDeltaTime;
    RunPhase(PhaseFixed);
    // Contacts follow each fixed step, so they are found at the positions that step produced.
    RunContacts();
  }
  for (auto it = _pumps.begin(); it != _pumps.end();) {
    // Taken before the call, because erasing the current entry makes its iterator unusable.
    auto next = std::next(it);
    auto pump = it->second;  // a pump may remove itself
    pump();
    it = next;
  }
  RunPhase(PhaseUpdate);
  RunRoutines();
  RunPhase(PhaseLate);
  RunResourceLoads();
  RunEndOfFrame();
  // Destroy merely marks and queues an object, so it still exists for the stages above.
  DestroyPending();
}

// The conditions are tested before each frame, so no frame may run at all. An empty keepRunning
// means go on, and a maxFrames of 0 or less means no limit. Quit hooks run when the application is
// quitting, not when the frame limit or keepRunning ended the loop.
int64_t World::Run(const std::function<bool()>& keepRunning, int64_t maxFrames) {
  int64_t frames = 0;
  while (!Application::isQuitting() && (!keepRunning || keepRunning()) && (maxFrames <= 0 || frames < maxFrames)) {
    Step();
    ++frames;
  }
  if (Application::isQuitting()) RunQuit();
  return frames;
}

void World::RunQuit() {
  if (_quitDone) return;
  // Set before the hooks run, so a hook that leads back here does not deliver the quit twice.
  _quitDone = true;
  runtime::ApplicationState::NotifyQuitting();
  for (Scene* s : loadedScenes()) {
    // Handles rather than pointers, since a quit hook may destroy components whose turn is still
    // to come.
    std::vector<Handle<Component>> all;
    for (auto& root : s->rootObjects())
      for (auto* c : root->GetComponentsInChildren<Component>(false)) all.emplace_back(c);
    for (auto& h : all)
      if (h && h->isActiveAndEnabled()) h->OnApplicationQuit();
  }
}

void World::AdvanceTime() {
  // The first frame has no earlier reading to measure from, so it neither waits nor advances time.
  if (!_firstFrame) _clock->WaitNextFrame();
  const double now = _clock->Now();
  double unscaled = _firstFrame ? 0.0 : now - _time.realtime;
  _firstFrame = false;
  _time.realtime = now;
  // A clock that steps back gives a frame of zero length.
  if (unscaled < 0) unscaled = 0;
  // Just the delta is capped, while realtime keeps the true reading: after a stall of 2 seconds
  // the frame counts as a third of a second and the rest is not made up later. Both game times
  // therefore fall behind the clock.
  _time.unscaledDeltaTime = std::min(unscaled, kMaxDelta);
  _time.unscaledTime += _time.unscaledDeltaTime;
  _time.deltaTime = _time.unscaledDeltaTime * _time.timeScale;
  _time.time += _time.deltaTime;
  ++_time.frameCount;
}

void World::DrainPosted() { runtime::MainThreadQueue::Instance().Drain(); }

// ---------------------------------------------------------------- scenes

std::vector<Scene*> World::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : _scenes) out.push_back(s.get());
  // The persistent scene comes last and is listed only while it holds roots.
  if (!_dontDestroy->_roots.empty()) out.push_back(_dontDestroy.get());
  return out;
}

// Loaded scenes may share a name; the one loaded first is returned.
Scene* World::sceneByName(const std::string& name) const {
  for (auto& s : _scenes)
    if (s->name() == name) return s.get();
  if (name == _dontDestroy->name()) return _dontDestroy.get();
  return nullptr;
}

void World::RequestLoad(const std::string& name, LoadSceneMode mode, std::shared_ptr<AsyncOperation::State> state) {
  _sceneRequests.push_back({false, name, mode, std::move(state)});
}

void World::RequestUnload(const std::string& name, std::shared_ptr<AsyncOperation::State> state) {
  _sceneRequests.push_back({true, name, LoadSceneMode::Additive, std::move(state)});
}

void World::ApplySceneRequests() {
  // Taken out first, because builders and hooks run below may request further scenes, which then
  // wait for the next frame.
  auto requests = std::move(_sceneRequests);
  _sceneRequests.clear();
  for (auto& r : requests) {
    if (r.unload) {
      if (Scene* s = sceneByName(r.name); s && s != _dontDestroy.get()) UnloadSceneNow(s);
    } else {
      LoadSceneNow(r.name, r.mode);
    }
    // Done means dealt with, not succeeded: it is also set when the scene was unknown or its
    // builder failed.
    if (r.state) r.state->done = true;
  }
}

void World::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  // Looked up before anything is unloaded, so an unknown name leaves the loaded scenes as they
  // are.
  const SceneBuilder* builder = runtime::SceneRegistry::Find(name);
  if (!builder) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been registered");
    return;
  }
  if (mode == LoadSceneMode::Single) {
    while (!_scenes.empty()) UnloadSceneNow(_scenes.back().get());
  }
  auto scene = std::make_unique<Scene>(name);
  Scene* raw = scene.get();
  _scenes.push_back(std::move(scene));
  // The previous value is put back afterwards, so a nested build would not lose the scene around
  // it.
  Scene* outer = _building;
  _building = raw;
  // If the builder throws a std::exception, the scene stays with whatever was built so far and is
  // still marked loaded and woken.
  try {
    (*builder)(*raw);  // built unloaded: nothing wakes until the whole scene exists
  } catch (const std::exception& e) { Debug::LogError("Scene '" + name + "' failed to build: " + e.what()); }
  _building = outer;
  raw->_loaded = true;
  if (mode == LoadSceneMode::Single || !_activeScene) _activeScene = raw;
  // Listeners hear of the scene before its objects are woken below.
  NotifyScene(name, "load");
  // Walked by index, because waking a root may add roots and invalidate iterators; the added ones
  // are reached by this same loop.
  for (size_t i = 0; i < raw->_roots.size(); ++i) raw->_roots[i]->UpdateActiveInHierarchy();
}

void World::UnloadSceneNow(Scene* scene) {
  // Copied, because the scene and its name are gone when the listeners are told.
  const std::string name = scene->name();
  // Destroy roots with their hooks, then drop the scene.
  while (!scene->_roots.empty()) DestroyObjectNow(scene->_roots.back().get());
  scene->_loaded = false;
  auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](auto& s) { return s.get() == scene; });
  // Cleared before the erase frees the scene; the oldest remaining scene then takes over, if there
  // is one.
  if (_activeScene == scene) _activeScene = nullptr;
  if (it != _scenes.end()) _scenes.erase(it);
  if (!_activeScene && !_scenes.empty()) _activeScene = _scenes.front().get();
  NotifyScene(name, "destroy");
}

int World::AddSceneListener(std::function<void(const std::string&, const std::string&)> listener) {
  int id = ++_nextListenerId;
  _sceneListeners.emplace(id, std::move(listener));
  return id;
}

void World::RemoveSceneListener(int id) { _sceneListeners.erase(id); }

void World::NotifyScene(const std::string& name, const std::string& action) {
  // Listeners may add or remove listeners while being called. One removed during the round is
  // still called this time.
  auto copy = _sceneListeners;
  for (auto& [id, l] : copy) l(name, action);
}

int World::AddTemplateSceneListener(std::function<void(const std::string&, const std::string&)> listener) {
  int id = ++_nextListenerId;
  _templateSceneListeners.emplace(id, std::move(listener));
  return id;
}

void World::RemoveTemplateSceneListener(int id) { _templateSceneListeners.erase(id); }

void World::NotifyTemplateScene(const std::string& name, const std::string& action) {
  auto copy = _templateSceneListeners;
  for (auto& [id, l] : copy) l(name, action);
}

void World::RequestResourceLoad(std::shared_ptr<ResourceRequest::State> state, std::string path) {
  _resourceRequests.emplace_back(std::move(state), std::move(path));
}

void World::RunResourceLoads() {
  // Requests made this frame complete on the next one.
  if (_resourceRequests.empty()) return;
  auto due = std::move(_resourceRequests);
  _resourceRequests.clear();
  std::vector<std::pair<std::shared_ptr<ResourceRequest::State>, std::string>> later;
  for (auto& [state, path] : due) {
    // A request passes here twice: first with its path, when the asset is set, then with the path
    // emptied as a mark that the asset is in place.
    if (path.empty()) {
      state->done = true;
    } else {
      state->asset = Resources::Load(path);
      later.emplace_back(state, std::string());  // marks done next frame
    }
  }
  _resourceRequests = std::move(later);
}

// ---------------------------------------------------------------- components

void World::OnComponentEnabled(Component* c) {
  // A component joins the phase lists after its turn to start, so Update cannot come before Start.
  // StartPending sets _started and calls this again.
  if (!c->_started) {
    _pendingStart.emplace_back(c);
    return;
  }
  for (int p = 0; p < PhaseCount; ++p) {
    // _hooks has one bit per phase. A slot of 0 or more means the component is already listed, so
    // enabling it twice does not make it run twice.
    if (!(c->_hooks & (1u << p)) || c->_slot[p] >= 0) continue;
    c->_slot[p] = static_cast<int>(_phase[p].size());
    _phase[p].push_back(c);
  }
}

void World::OnComponentDisabled(Component* c) {
  if (_closing) return;
  for (int p = 0; p < PhaseCount; ++p) {
    if (c->_slot[p] < 0) continue;
    // Left as a null gap rather than erased, since RunPhase may be walking this list by index;
    // Compact closes the gap later.
    _phase[p][c->_slot[p]] = nullptr;
    c->_slot[p] = -1;
    _phaseDirty[p] = true;
  }
}

// The phase and collider lists hold raw pointers, so this has to run before the component is
// freed.
void World::ForgetComponent(Component* c) {
  if (_closing) return;
  OnComponentDisabled(c);
  if (c->_hooks & HookCollider) RemoveCollider(static_cast<Collider2D*>(c));
}

void World::StartPending() {
  // Start may enable further components; those start next frame.
  auto pending = std::move(_pendingStart);
  _pendingStart.clear();
  for (auto& handle : pending) {
    Component* c = handle.Get();
    // A component disabled before its turn is dropped here, and enabling it again queues it anew.
    // One queued twice is skipped the second time because it has started.
    if (!c || c->_started || !c->isActiveAndEnabled()) continue;
    // Set before the next call, which would otherwise put the component back in the pending list.
    c->_started = true;
    OnComponentEnabled(c);  // joins the phase lists
    c->Start();
  }
}

void World::RunPhase(Phase phase) {
  auto& list = _phase[phase];
  // Counts nested passes, so an inner pass does not compact the list while an outer one still
  // walks it.
  ++_iterating[phase];
  // The size is read again on each turn because a hook may enable components, which are appended
  // and run in this same pass.
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c) continue;
    switch (phase) {
      case PhaseUpdate: c->Update(); break;
      case PhaseLate: c->LateUpdate(); break;
      case PhaseFixed: c->FixedUpdate(); break;
      default: break;
    }
  }
  --_iterating[phase];
  if (_phaseDirty[phase] && _iterating[phase] == 0) Compact(phase);
}

// Closes the gaps in order and updates each survivor's _slot, by which OnComponentDisabled finds
// its entry: A, null, B becomes A, B, and B's slot goes from 2 to 1.
void World::Compact(Phase phase) {
  auto& list = _phase[phase];
  size_t out = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    list[i]->_slot[phase] = static_cast<int>(out);
    list[out++] = list[i];
  }
  list.resize(out);
  _phaseDirty[phase] = false;
}

// ---------------------------------------------------------------- routines

void World::Schedule(const detail::ContextRef& ctx, std::coroutine_handle<> h, detail::Wait wait) {
  switch (wait.kind) {
    case detail::WaitKind::NextFrame: _nextFrame.push_back({ctx, h}); break;
    case detail::WaitKind::EndOfFrame: _endOfFrame.push_back({ctx, h}); break;
    case detail::WaitKind::ScaledTime: _timed.push_back({{ctx, h}, wait.until, false}); break;
    case detail::WaitKind::RealTime: _timed.push_back({{ctx, h}, wait.until, true}); break;
    case detail::WaitKind::Condition: _conditions.push_back({{ctx, h}, std::move(wait.condition)}); break;
  }
}

void World::RunRoutines() {
  if (!_nextFrame.empty()) {
    // Entries queued while these run land in _nextFrame; entries whose chain waits again
    // stay where they are and are kept for the next frame in their order.
    _resuming.swap(_nextFrame);
    size_t kept = 0;
    for (size_t i = 0, n = _resuming.size(); i < n; ++i) {
      // The reference outlives the resume below because new waits are added to _nextFrame, not to
      // _resuming.
      Entry& e = _resuming[i];
      if (!e.ctx) {
        e.handle.resume();
        continue;
      }
      // Emptied before the resume, so a handle found in the entry afterwards means that the chain
      // waits for the next frame again.
      const std::coroutine_handle<> handle = std::exchange(e.handle, {});
      detail::g_resumingEntry = &e;
      e.ctx->ResumeHeld(handle);
      detail::g_resumingEntry = nullptr;
      if (!e.handle) continue;  // finished or waiting for something else
      // Moved forward over the entries that ended, so those kept stay together at the front.
      if (kept != i) _resuming[kept] = std::move(e);
      ++kept;
    }
    _resuming.resize(kept);
    // Kept entries go before new ones: if A, B and C were resumed, B ended and D was queued, the
    // next frame resumes A, C, D.
    for (auto& e : _nextFrame) _resuming.push_back(std::move(e));
    _nextFrame.clear();
    _nextFrame.swap(_resuming);  // both keep their capacity
  }
  if (!_timed.empty()) {
    // Due entries are gathered first and resumed after the loop. A timed wait they start lands in
    // _timed and is not looked at before the next frame.
    auto waiting = std::move(_timed);
    _timed.clear();
    std::vector<Entry> ready;
    for (auto& t : waiting) {
      if (t.entry.ctx && t.entry.ctx->stopped()) continue;
      const double now = t.realTime ? _time.realtime : _time.time;
      // The tolerance keeps a deadline missed by a rounding error from costing another frame.
      if (now + 1e-9 >= t.until)
        ready.push_back(std::move(t.entry));
      else
        _timed.push_back(std::move(t));
    }
    for (auto& e : ready) detail::Resume(e.ctx, e.handle);
  }
  if (!_conditions.empty()) {
    auto waiting = std::move(_conditions);
    _conditions.clear();
    for (auto& c : waiting) {
      if (c.entry.ctx && c.entry.ctx->stopped()) continue;
      bool ready = false;
      try {
        ready = c.condition();
      } catch (const std::exception& e) {
        Debug::LogError(std::string("wait condition failed: ") + e.what());
        // The entry is not put back, so nothing would resume this chain again; stopping it
        // releases its frames.
        if (c.entry.ctx) c.entry.ctx->Stop();
        continue;
      }
      if (ready)
        detail::Resume(c.entry.ctx, c.entry.handle);
      else
        _conditions.push_back(std::move(c));
    }
  }
}

void World::RunEndOfFrame() {
  // Repeats until nothing is left, so a chain that waits for the end of frame again is resumed
  // within this same frame.
  while (!_endOfFrame.empty()) {
    auto due = std::move(_endOfFrame);
    _endOfFrame.clear();
    for (auto& e : due) detail::Resume(e.ctx, e.handle);
  }
}

void World::TrackRoot(const detail::ContextRef& ctx) { _roots.push_back(ctx); }

void World::UntrackRoot(detail::TaskContext* ctx) {
  auto it = std::find_if(_roots.begin(), _roots.end(), [&](auto& r) { return r.get() == ctx; });
  if (it != _roots.end()) {
    // The order of _roots carries no meaning, so the last entry fills the gap instead of the rest
    // being shifted.
    std::swap(*it, _roots.back());
    _roots.pop_back();
  }
}

void World::StopAllRoots() {
  // Moved out first, because stopping a chain leads to UntrackRoot, which would otherwise change
  // the list being walked.
  auto roots = std::move(_roots);
  _roots.clear();
  for (auto& r : roots) r->Stop();
  _nextFrame.clear();
  _endOfFrame.clear();
  _timed.clear();
  _conditions.clear();
}

// ---------------------------------------------------------------- destruction

void World::QueueDestroy(Object* object) { _pendingDestroy.emplace_back(object); }

void World::DestroyPending() {
  // Hooks run by a destruction may destroy further objects; those go in this same frame.
  while (!_pendingDestroy.empty()) {
    auto due = std::move(_pendingDestroy);
    _pendingDestroy.clear();
    for (auto& h : due) {
      Object* o = h.Get();
      // An object queued along with its parent may already be gone when its turn comes.
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyObjectNow(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
    }
  }
}

// The order matters: the disable hook comes first, then the component leaves the world's lists and
// its coroutines stop, then OnDestroy runs, and after that it is marked dead. A component that was
// not awoken gets no OnDestroy.
void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->_gameObject;
  c->DeliverDisable();
  ForgetComponent(c);
  c->StopAllCoroutines();
  if (c->_awoken) c->OnDestroy();
  c->MarkDead();
  if (!go) return;
  // Searched from the back: an object's components go last first.
  auto& list = go->_components;
  auto it = std::find_if(list.rbegin(), list.rend(), [&](auto& p) { return p.get() == c; });
  if (it != list.rend()) {
    // Holds the component until the list is whole again, so its destructor does not run in the
    // middle of the erase.
    auto keep = std::move(*it);
    // The base of a reverse iterator lies one past its element, so the base of the next one is the
    // element itself.
    list.erase(std::next(it).base());
    detail::HierarchyChanged();
  }
}

void World::DestroyObjectNow(GameObject* go) {
  // Children first, then this object's components, then the object itself.
  while (!go->_children.empty()) DestroyObjectNow(go->_children.back().get());
  while (!go->_components.empty()) DestroyComponentNow(go->_components.back().get());
  go->MarkDead();
  detail::HierarchyChanged();
  // Keeps the object alive until this call returns, after it has left the list that owned it.
  std::unique_ptr<GameObject> owned;
  if (go->_parent) {
    // From the back: children go last first, so removing a long list stays linear.
    auto& siblings = go->_parent->_children;
    auto it = std::find_if(siblings.rbegin(), siblings.rend(), [&](auto& p) { return p.get() == go; });
    if (it != siblings.rend()) {
      owned = std::move(*it);
      siblings.erase(std::next(it).base());
    }
  } else if (go->_scene) {
    owned = go->_scene->TakeRoot(go);
  }
}

// ---------------------------------------------------------------- physics and focus

void World::AddCollider(Collider2D* c) { _colliders.push_back(c); }

void World::RemoveCollider(Collider2D* c) {
  std::erase(_colliders, c);
  // Contacts are keyed by raw pointers, so those of a leaving collider must go too. They go
  // silently, with no exit hook.
  for (auto it = _contacts.begin(); it != _contacts.end();) {
    if (it->first.first == c || it->first.second == c)
      it = _contacts.erase(it);
    else
      ++it;
  }
}

void World::RunContacts() {
  // No contact can be waiting to end here: each needs two registered colliders, and RemoveCollider
  // erases those of one that leaves.
  if (_colliders.size() < 2) return;
  // Assumes that each known contact has ended; the overlaps found below set it back, and those
  // still false are the exits.
  for (auto& [pair, touching] : _contacts) touching = false;
  std::vector<std::pair<Handle<Collider2D>, Handle<Collider2D>>> entered, stayed, exited;
  // Colliders of bodies that are not simulated touch nothing; their contacts end below.
  std::vector<Collider2D*> live;
  live.reserve(_colliders.size());
  for (Collider2D* c : _colliders)
    if (c->isActiveAndEnabled() && c->simulated()) live.push_back(c);
  // Sort and sweep: each collider's box is measured once, sorted along the axis its centres
  // spread most, and only boxes whose extents meet on that axis are tested, exactly as
  // Collider2D::Overlaps tests them. Pairs come out in the order of the plain pass over `live`.
  struct Box {
    float cx, cy, w, h, lo, hi;
    size_t index;
  };
  std::vector<Box> boxes;
  boxes.reserve(live.size());
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (size_t i = 0; i < live.size(); ++i) {
    const Collider2D* c = live[i];
    const Vector3 p = c->gameObject()->position() + c->offset;
    const Vector3 scale = c->gameObject()->lossyScale();
    boxes.push_back({p.x, p.y, c->width * std::fabs(scale.x), c->height * std::fabs(scale.y), 0, 0, i});
    // The first collider sets the bounds, so the starting zeros do not count as a position.
    minX = i ? std::min(minX, p.x) : p.x;
    maxX = i ? std::max(maxX, p.x) : p.x;
    minY = i ? std::min(minY, p.y) : p.y;
    maxY = i ? std::max(maxY, p.y) : p.y;
  }
  const bool alongY = maxY - minY > maxX - minX;
  for (Box& b : boxes) {
    const float centre = alongY ? b.cy : b.cx, half = (alongY ? b.h : b.w) / 2;
    b.lo = centre - half;
    b.hi = centre + half;
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.lo < b.lo; });
  std::vector<std::pair<size_t, size_t>> overlapping;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    // Boxes are sorted by lo, so the first one starting beyond a.hi ends the search for a: with
    // extents 0 to 2, 1 to 3 and 5 to 6, the first box is tested against the second alone.
    for (size_t j = i + 1; j < boxes.size() && boxes[j].lo <= a.hi; ++j) {
      const Box& b = boxes[j];
      if (std::fabs(a.cx - b.cx) * 2 < a.w + b.w && std::fabs(a.cy - b.cy) * 2 < a.h + b.h)
        overlapping.emplace_back(std::min(a.index, b.index), std::max(a.index, b.index));
    }
  }
  std::sort(overlapping.begin(), overlapping.end());
  for (auto [i, j] : overlapping) {
    {
      Collider2D* a = live[i];
      Collider2D* b = live[j];
      // Ordered by address, so a pair has the same key whichever collider comes first in live.
      auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
      // For a known pair emplace changes nothing and fresh is false, so the flag has to be set
      // separately.
      auto [it, fresh] = _contacts.emplace(key, true);
      it->second = true;
      (fresh ? entered : stayed).emplace_back(a, b);
    }
  }
  // This also ends contacts of colliders that were disabled or whose body is no longer simulated,
  // since they were left out of live.
  for (auto it = _contacts.begin(); it != _contacts.end();) {
    if (!it->second) {
      exited.emplace_back(it->first.first, it->first.second);
      it = _contacts.erase(it);
    } else {
      ++it;
    }
  }
  enum Kind { Enter, Stay, Exit };
  // Tells the active components on self's object about other. If an earlier hook destroyed either
  // collider, its handle gives null and the call is skipped.
  auto deliver = [](Collider2D* self, Collider2D* other, Kind kind) {
    if (!self || !other) return;
    // One trigger is enough to make it a trigger contact for both sides.
    const bool trigger = self->isTrigger || other->isTrigger;
    Collision2D collision{other, other->gameObject()};
    std::vector<Handle<Component>> targets;
    // Copied into handles, since a hook may add or destroy components on this object.
    for (auto& c : self->gameObject()->components()) targets.emplace_back(c.get());
    for (auto& h : targets) {
      Component* c = h.Get();
      if (!c || !c->isActiveAndEnabled()) continue;
      if (trigger) {
        if (kind == Enter)
          c->OnTriggerEnter2D(other);
        else if (kind == Stay)
          c->OnTriggerStay2D(other);
        else
          c->OnTriggerExit2D(other);
      } else {
        if (kind == Enter)
          c->OnCollisionEnter2D(collision);
        else if (kind == Stay)
          c->OnCollisionStay2D(collision);
        else
          c->OnCollisionExit2D(collision);
      }
    }
  };
  // Hooks run after the contact table is settled, so one that removes a collider, and with it
  // entries of _contacts, disturbs no loop over the table.
  for (auto& [a, b] : entered) {
    deliver(a.Get(), b.Get(), Enter);
    deliver(b.Get(), a.Get(), Enter);
  }
  for (auto& [a, b] : stayed) {
    deliver(a.Get(), b.Get(), Stay);
    deliver(b.Get(), a.Get(), Stay);
  }
  for (auto& [a, b] : exited) {
    deliver(a.Get(), b.Get(), Exit);
    deliver(b.Get(), a.Get(), Exit);
  }
}

void World::DeliverFocus(bool focused) {
  for (Scene* s : loadedScenes()) {
    std::vector<Handle<Component>> all;
    for (auto& root : s->rootObjects())
      for (auto* c : root->GetComponentsInChildren<Component>(false)) all.emplace_back(c);
    for (auto& h : all)
      if (h && h->isActiveAndEnabled()) {
        h->OnApplicationFocus(focused);
        // Pause is sent as the opposite of focus: losing focus gives a focus of false, then a
        // pause of true.
        h->OnApplicationPause(!focused);
      }
  }
}

}  // namespace engine
