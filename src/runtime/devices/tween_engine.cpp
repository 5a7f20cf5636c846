/*
 * Plays value tweens and sequences by advancing each top-level node once per Update and applying
 * its position to the setters. Advance handles delay and total time, MoveTo splits a step into
 * loops, and then Apply sets a value or Timeline fires callbacks and places children, which may be
 * sequences themselves. Callbacks may call back into the engine at any of these points, so killing
 * only marks a node; Sweep frees marked nodes once no Update or Kill is running, tracked by
 * _updating. Callers hold ids, and an id that is no longer known is ignored.
 */
#include "runtime/devices/tween_engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "platform/engine/debug.h"
#include "platform/engine/time.h"
#include "runtime/core/world.h"
#include "runtime/devices/ease.h"

namespace runtime {

using tween::TweenId;

// One tween or sequence. Nodes are owned by _nodes; parent and Entry::child are plain pointers
// into it. A node with a parent is driven by that parent's timeline through placed, a top-level
// one by its own elapsed time.
struct TweenEngine::Node {
  TweenId id = 0;
  bool sequence = false;
  engine::Handle<engine::Object> target;
  // The address is only compared, not followed. It also tells a tween that never had a target from
  // one whose target is gone.
  const engine::Object* targetKey = nullptr;

  // A value tween.
  int components = 1;
  tween::Getter getter;
  tween::Setter setter;
  tween::Value start{}, end{};
  // The start value is read when the tween is first applied, not when it is created, so a tween
  // placed later in a sequence starts from whatever the earlier ones left.
  bool captured = false;
  double duration = 0;

  // Settings.
  double delay = 0;
  int loops = 1;
  tween::LoopType loopType = tween::LoopType::Restart;
  tween::Ease ease = tween::Ease::OutQuad;
  bool unscaled = false;
  tween::Callback onUpdate, onComplete;

  // State.
  bool playing = true;
  bool killed = false;
  bool completing = false;  // its end is being played: a callback's Kill or Complete waits for that
  bool started = false;     // advanced at least once (settings of a sequence are then fixed)
  Node* parent = nullptr;
  double delayElapsed = 0;
  double elapsed = 0;  // top level: all loops, without the delay
  double placed = -1;  // inside a sequence: the last local time applied; -1 never reached

  // A sequence: children, callbacks and interval marks on one timeline.
  struct Entry {
    // An entry with neither child nor callback is an interval mark: it does nothing when crossed
    // but makes the sequence at least this long.
    double at = 0;
    Node* child = nullptr;
    tween::Callback callback;
  };
  std::vector<Entry> entries;
  double lastAppendAt = 0;
};

namespace {

// Limits the work when a very short loop meets a long frame. When a step spans more loops than
// this, MoveTo plays just the last two of them.
constexpr int kMaxLoopsPerStep = 1000;

void Run(const tween::Callback& cb, const char* what) {
  if (!cb) return;
  try {
    cb();
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("Tween ") + what + " callback failed: " + e.what());
  } catch (...) { engine::Debug::LogError(std::string("Tween ") + what + " callback failed"); }
}

// Inside a sequence an endless child counts as one loop, because the sequence needs a finite
// length.
int EffectiveLoops(int loops) { return loops < 0 ? 1 : std::max(loops, 1); }

}  // namespace

TweenEngine::TweenEngine() = default;

TweenEngine::TweenEngine(engine::World& world) : _world(&world) {
  _pump = world.AddPump([this] { Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); });
}

TweenEngine::~TweenEngine() {
  tween::Tweening::Reset(this);
  if (_world) _world->RemovePump(_pump);
}

TweenEngine::Node& TweenEngine::NewNode(engine::Object* target, bool sequence) {
  auto node = std::make_unique<Node>();
  node->id = ++_nextId;
  node->sequence = sequence;
  node->target = engine::Handle<engine::Object>(target);
  node->targetKey = target;
  node->ease = _defaultEase;
  Node& ref = *node;
  _nodes.emplace(ref.id, std::move(node));
  // Each node starts out top level and playing; Adopt takes it off this list when it joins a
  // sequence.
  _topLevel.push_back(ref.id);
  return ref;
}

TweenId TweenEngine::To(tween::TweenSpec request) {
  // Ids start at 1, so 0 stands for no tween, and later calls with it do nothing.
  if (!request.getter || !request.setter) return 0;
  Node& n = NewNode(request.target, false);
  n.components = std::clamp(request.components, 1, 4);
  n.getter = std::move(request.getter);
  n.setter = std::move(request.setter);
  n.end = request.end;
  n.duration = std::max(0.0, request.duration);
  return n.id;
}

TweenId TweenEngine::NewSequence(engine::Object* target) { return NewNode(target, true).id; }

TweenEngine::Node* TweenEngine::Find(TweenId id) const {
  auto it = _nodes.find(id);
  // A killed node can stay in the map until the next Sweep, but is already treated as absent here.
  return it == _nodes.end() || it->second->killed ? nullptr : it->second.get();
}

TweenEngine::Node* TweenEngine::FindTopLevel(TweenId id) const {
  Node* n = Find(id);
  return n && !n->parent ? n : nullptr;
}

TweenEngine::Node* TweenEngine::FindEditableSequence(TweenId id) const {
  Node* n = Find(id);
  if (!n || !n->sequence) return nullptr;
  // A nested sequence plays as part of its outermost one.
  for (const Node* p = n; p; p = p->parent) {
    if (p->started) {
      engine::Debug::LogWarning("A sequence that is already playing cannot be changed");
      return nullptr;
    }
  }
  return n;
}

void TweenEngine::SetEase(TweenId id, tween::Ease ease) {
  if (Node* n = Find(id)) n->ease = ease;
}
void TweenEngine::SetDelay(TweenId id, double seconds) {
  if (Node* n = Find(id)) n->delay = std::max(0.0, seconds);
}
void TweenEngine::SetLoops(TweenId id, int loops, tween::LoopType type) {
  if (Node* n = Find(id)) {
    n->loops = loops < 0 ? -1 : std::max(loops, 1);
    n->loopType = type;
  }
}
void TweenEngine::SetUpdate(TweenId id, bool unscaledTime) {
  if (Node* n = Find(id)) n->unscaled = unscaledTime;
}
void TweenEngine::OnUpdate(TweenId id, tween::Callback callback) {
  if (Node* n = Find(id)) n->onUpdate = std::move(callback);
}
void TweenEngine::OnComplete(TweenId id, tween::Callback callback) {
  if (Node* n = Find(id)) n->onComplete = std::move(callback);
}

TweenEngine::Node* TweenEngine::Adopt(Node* sequence, TweenId childId) {
  // A tween that already has a parent is not found here, so it cannot end up in two sequences.
  Node* child = FindTopLevel(childId);
  if (!child || child == sequence) return nullptr;
  for (Node* p = sequence->parent; p; p = p->parent)
    if (p == child) return nullptr;  // would make a cycle
  // From now on the sequence moves the child; left on this list, it would also be advanced by
  // Update.
  std::erase(_topLevel, child->id);
  child->parent = sequence;
  return child;
}

void TweenEngine::Append(TweenId sequence, TweenId child) {
  Node* s = FindEditableSequence(sequence);
  if (!s) return;
  // Measured before the new entry is added. Appending children of 2 and 3 seconds puts them at 0
  // and 2; a Join after that also starts at 2.
  const double at = OneLoop(*s);
  if (Node* c = Adopt(s, child)) {
    s->entries.push_back({at, c, {}});
    s->lastAppendAt = at;
  }
}

void TweenEngine::Join(TweenId sequence, TweenId child) {
  Node* s = FindEditableSequence(sequence);
  if (!s) return;
  if (Node* c = Adopt(s, child)) s->entries.push_back({s->lastAppendAt, c, {}});
}

void TweenEngine::Insert(TweenId sequence, double at, TweenId child) {
  Node* s = FindEditableSequence(sequence);
  if (!s) return;
  if (Node* c = Adopt(s, child)) s->entries.push_back({std::max(0.0, at), c, {}});
}

void TweenEngine::AppendInterval(TweenId sequence, double seconds) {
  Node* s = FindEditableSequence(sequence);
  if (!s) return;
  const double at = OneLoop(*s);
  s->lastAppendAt = at;
  // The mark sits at the end of the gap: with a length of 2 and an interval of 1 it lands at 3,
  // where the next Append starts.
  s->entries.push_back({at + std::max(0.0, seconds), nullptr, {}});
}

void TweenEngine::AppendCallback(TweenId sequence, tween::Callback callback) {
  Node* s = FindEditableSequence(sequence);
  if (!s) return;
  s->entries.push_back({OneLoop(*s), nullptr, callback ? std::move(callback) : tween::Callback([] {})});
}

void TweenEngine::InsertCallback(TweenId sequence, double at, tween::Callback callback) {
  Node* s = FindEditableSequence(sequence);
  if (!s) return;
  s->entries.push_back({std::max(0.0, at), nullptr, callback ? std::move(callback) : tween::Callback([] {})});
}

double TweenEngine::OneLoop(const Node& n) {
  if (!n.sequence) return n.duration;
  double length = 0;
  for (auto& e : n.entries) length = std::max(length, e.at + (e.child ? FullLength(*e.child) : 0.0));
  return length;
}

// With a delay of 1 and two loops of 3 seconds, the node takes up 1 + 2 * 3 = 7 seconds of its
// parent.
double TweenEngine::FullLength(const Node& n) { return n.delay + EffectiveLoops(n.loops) * OneLoop(n); }

bool TweenEngine::TargetGone(const Node& n) { return n.targetKey && !n.target; }

void TweenEngine::Update(double scaledDelta, double unscaledDelta) {
  // A counter rather than a flag, since a callback may call Kill, which raises it again. While it
  // is above zero Sweep frees nothing, so the node references held further up the stack stay
  // valid.
  ++_updating;
  const std::vector<TweenId> snapshot = _topLevel;  // tweens made meanwhile start next frame
  for (TweenId id : snapshot) {
    // Looked up for each id, because a callback of an earlier tween may have killed this one or
    // moved it into a sequence.
    Node* n = FindTopLevel(id);
    if (n) Advance(*n, n->unscaled ? unscaledDelta : scaledDelta);
  }
  --_updating;
  Sweep();
}

void TweenEngine::Advance(Node& n, double dt) {
  if (!n.playing) return;
  if (TargetGone(n)) {
    MarkKilled(n);
    return;
  }
  dt = std::max(0.0, dt);
  if (n.delayElapsed < n.delay) {
    n.delayElapsed += dt;
    if (n.delayElapsed < n.delay) return;
    // Time beyond the delay goes into the tween: with a delay of 1, 0.9 already waited and a step
    // of 0.3, it starts 0.2 seconds in.
    dt = n.delayElapsed - n.delay;
    n.delayElapsed = n.delay;
  }
  const double loop = OneLoop(n);
  // A node of zero length has a total of 0 even when it loops endlessly, so it finishes on its
  // first advance.
  const double total = loop <= 0 ? 0 : n.loops < 0 ? std::numeric_limits<double>::infinity() : n.loops * loop;
  const double to = std::min(n.elapsed + dt, total);
  // The first advance comes from -1 rather than 0, so that sequence callbacks placed at 0 count as
  // crossed.
  const double from = n.started ? n.elapsed : -1;
  n.started = true;  // before any callback runs: its entries may not change under the walk
  MoveTo(n, from, to);
  n.elapsed = to;
  if (n.killed) return;  // a callback killed it
  Run(n.onUpdate, "update");
  if (n.killed) return;
  if (to >= total) Finish(n, true);
}

// Plays `n` from `from` to `to` (times over all loops, -1: from before the start),
// loop by loop so that sequence callbacks and loop ends are not skipped.
void TweenEngine::MoveTo(Node& n, double from, double to) {
  const double loop = OneLoop(n);
  if (loop <= 0) {
    Apply(n, from < 0 ? -1 : 0, 0);
    return;
  }
  const int loops = n.loops < 0 ? std::numeric_limits<int>::max() : EffectiveLoops(n.loops);
  auto loopOf = [&](double t) {
    double k = std::floor(std::max(t, 0.0) / loop);
    // The clamp keeps the exact end in the last loop. With three loops of 2 seconds, time 6
    // belongs to loop 2 at position 2, not to the start of a fourth loop.
    return static_cast<int>(std::min<double>(k, loops - 1));
  };
  const int kTo = loopOf(to);
  if (from >= 0 && to < from) {  // backwards, inside a rewinding sequence
    if (n.sequence)
      Timeline(n, std::min(from - kTo * loop, loop), to - kTo * loop);
    else
      Apply(n, kTo, to - kTo * loop);
    return;
  }
  int kFrom = from < 0 ? 0 : loopOf(from);
  if (kTo - kFrom > kMaxLoopsPerStep) kFrom = kTo - 1;
  // With loops of 2 seconds, a step from 1.5 to 4.5 plays 1.5 to 2, then 0 to 2, then 0 to 0.5. A
  // callback that kills the node stops the walk.
  for (int k = kFrom; k <= kTo && !n.killed; ++k) {
    const bool yoyoBack = n.loopType == tween::LoopType::Yoyo && (k % 2 == 1);
    double segFrom = (k == kFrom && from >= 0) ? from - k * loop : 0;
    double segTo = k == kTo ? to - k * loop : loop;
    // A new loop restarts from before its start (callbacks at 0 fire again), except
    // where a yoyo turns around: that point was reached by the loop before.
    bool inclusive = (k == kFrom && from < 0) || (k > kFrom && n.loopType != tween::LoopType::Yoyo);
    // Odd yoyo loops run mirrored: in a loop of 2 seconds, 0.5 seconds into the way back is
    // position 1.5.
    if (yoyoBack) {
      segFrom = loop - segFrom;
      segTo = loop - segTo;
    }
    if (n.sequence) {
      // Timeline leaves out callbacks lying exactly on its starting point, so an inclusive start
      // is passed as a point just outside the loop.
      Timeline(n, inclusive ? (yoyoBack ? loop + 1 : -1) : segFrom, segTo);
    } else {
      Apply(n, k, segTo);
    }
  }
}

// A value tween at `position` of loop `loop` (the Incremental offset).
void TweenEngine::Apply(Node& n, double loopOrFrom, double position) {
  // MoveTo gets here with a sequence of zero length, and the second argument is then the starting
  // time: -1 fires the callbacks at 0, while 0 fires none.
  if (n.sequence) {
    Timeline(n, loopOrFrom, position);
    return;
  }
  // Checked again at each application, as a callback earlier in the same step may have destroyed
  // the target.
  if (TargetGone(n)) return;
  if (!n.captured) {
    n.start = n.getter();
    n.captured = true;
  }
  // Each Incremental loop adds the whole span once more: from 0 to 10, halfway through loop 2
  // (counted from 0) gives 10 * (0.5 + 2) = 25.
  const int loop = n.loopType == tween::LoopType::Incremental ? std::max(0, static_cast<int>(loopOrFrom)) : 0;
  // A tween without duration goes straight to its end value, which also avoids dividing by zero.
  const float f = n.duration <= 0 ? 1.f : EaseValue(n.ease, static_cast<float>(position / n.duration));
  tween::Value v{};
  for (int i = 0; i < n.components; ++i) {
    const float span = n.end[i] - n.start[i];
    v[i] = n.start[i] + span * (f + static_cast<float>(loop));
  }
  n.setter(v);
}

// The sequence's timeline from `from` to `to` (one loop; `from` outside 0..length means
// "before the start" in the direction of travel): callbacks crossed fire, children are
// placed at their local times, all in insertion order.
void TweenEngine::Timeline(Node& seq, double from, double to) {
  const bool forward = to >= from;
  const size_t count = seq.entries.size();  // entries are fixed once the sequence plays
  for (size_t i = 0; i < count && !seq.killed; ++i) {
    auto& e = seq.entries[i];
    if (e.callback) {
      // The start is excluded and the end included, so consecutive steps do not fire a callback
      // twice: one at 2 fires in the step from 1 to 2, but not in the step from 2 to 3.
      const bool crossed = forward ? (e.at > from && e.at <= to) : (e.at < from && e.at >= to);
      if (crossed) Run(e.callback, "sequence");
    } else if (e.child) {
      // The child's own delay shifts its start: placed at 2 with a delay of 0.5, it is 0.5 seconds
      // in when the sequence reaches 3.
      PlaceChild(*e.child, to - e.at - e.child->delay);
    }
  }
}

// Moves a child to a local time that its sequence has worked out. The child's own playing flag
// plays no part, and the start value captured the first time is kept when the sequence loops or
// rewinds.
void TweenEngine::PlaceChild(Node& child, double local) {
  if (child.killed || TargetGone(child)) return;
  const double total = EffectiveLoops(child.loops) * OneLoop(child);
  if (local < 0) {
    if (child.placed < 0) return;  // not reached yet
    // The sequence has moved back past a child it had already played, so the child returns to its
    // start instead of staying where it was.
    local = 0;
  }
  local = std::min(local, total);
  // Before its start or after its end a child gets the same clamped time in each step; stopping
  // here keeps its setter and onUpdate from running again.
  if (local == child.placed) return;
  const double previous = child.placed;
  MoveTo(child, previous, local);
  child.placed = local;
  Run(child.onUpdate, "update");
  // Fires on arriving at the end from below, so a child completes again when its sequence loops
  // and replays it. A child of zero length qualifies too, because placed begins at -1.
  if (local >= total && previous < total) Run(child.onComplete, "complete");
}

void TweenEngine::Finish(Node& n, bool runComplete) {
  // Set before the callback, so a Kill from inside onComplete returns at once. The tween still
  // counts as active until that callback has returned.
  n.completing = true;
  if (runComplete) Run(n.onComplete, "complete");
  MarkKilled(n);
}

void TweenEngine::MarkKilled(Node& n) {
  n.killed = true;
  for (auto& e : n.entries)
    if (e.child) MarkKilled(*e.child);
}

void TweenEngine::Sweep() {
  if (_updating > 0) return;
  std::erase_if(_topLevel, [this](TweenId id) {
    auto it = _nodes.find(id);
    return it == _nodes.end() || it->second->killed;
  });
  std::erase_if(_nodes, [](const auto& kv) { return kv.second->killed; });
}

// Works on top-level nodes only, so the id of a tween inside a sequence is ignored. With complete
// set, the remaining time is played in one step, including the sequence callbacks on the way,
// before onUpdate and onComplete run.
void TweenEngine::Kill(TweenId id, bool complete) {
  Node* n = FindTopLevel(id);
  if (!n || n->completing) return;
  ++_updating;
  if (complete && !TargetGone(*n)) {
    n->completing = true;
    if (n->delayElapsed < n->delay) n->delayElapsed = n->delay;
    const double loop = OneLoop(*n);
    double end = 0;
    // An endless tween has no last loop, so it ends with the current one: with loops of 2 seconds
    // and 5 elapsed, it jumps to (2 + 1) * 2 = 6.
    if (loop > 0) end = n->loops < 0 ? (std::floor(n->elapsed / loop) + 1) * loop : n->loops * loop;
    const double from = n->started ? n->elapsed : -1;
    n->started = true;
    MoveTo(*n, from, end);
    n->elapsed = end;
    if (!n->killed) {
      Run(n->onUpdate, "update");
      Finish(*n, true);
    }
  } else {
    MarkKilled(*n);
  }
  --_updating;
  Sweep();
}

void TweenEngine::Pause(TweenId id) {
  if (Node* n = FindTopLevel(id)) n->playing = false;
}
void TweenEngine::Play(TweenId id) {
  if (Node* n = FindTopLevel(id)) n->playing = true;
}
bool TweenEngine::IsActive(TweenId id) const { return Find(id) != nullptr; }
bool TweenEngine::IsPlaying(TweenId id) const {
  Node* n = Find(id);
  if (!n) return false;
  while (n->parent) n = n->parent;
  return n->playing;
}

double TweenEngine::Elapsed(TweenId id, bool includeLoops) const {
  Node* n = Find(id);
  if (!n) return 0;
  const double t = n->parent ? std::max(0.0, n->placed) : n->elapsed;
  const double loop = OneLoop(*n);
  if (includeLoops || loop <= 0) return t;
  const double k = std::floor(t / loop);
  // At the very end the position is a full loop, not 0: with three loops of 2 seconds, time 6
  // gives 2, while time 5 gives 1.
  const bool atEnd = n->loops > 0 && k >= n->loops;
  return atEnd ? loop : t - k * loop;
}

double TweenEngine::Duration(TweenId id, bool includeLoops) const {
  Node* n = Find(id);
  if (!n) return 0;
  const double loop = OneLoop(*n);
  if (!includeLoops) return loop;
  // -1 marks an endless tween. The delay is not part of the duration.
  return n->loops < 0 ? -1 : n->loops * loop;
}

int TweenEngine::Kill(const engine::Object* target, bool complete) {
  if (!target) return 0;
  // Collected first, because each Kill may sweep _topLevel and would upset a loop running over it.
  std::vector<TweenId> ids;
  for (TweenId id : _topLevel)
    if (Node* n = FindTopLevel(id); n && n->targetKey == target) ids.push_back(id);
  for (TweenId id : ids) Kill(id, complete);
  return static_cast<int>(ids.size());
}

// Matches top-level nodes by target address; a sequence made for the target counts once, and its
// children are not looked at. A null target gives 0.
int TweenEngine::Pause(const engine::Object* target) {
  int count = 0;
  for (TweenId id : _topLevel)
    if (Node* n = FindTopLevel(id); n && target && n->targetKey == target) {
      n->playing = false;
      ++count;
    }
  return count;
}

int TweenEngine::Play(const engine::Object* target) {
  int count = 0;
  for (TweenId id : _topLevel)
    if (Node* n = FindTopLevel(id); n && target && n->targetKey == target) {
      n->playing = true;
      ++count;
    }
  return count;
}

int TweenEngine::activeCount() const {
  int count = 0;
  for (TweenId id : _topLevel)
    if (FindTopLevel(id)) ++count;
  return count;
}

}  // namespace runtime
