#pragma once
// The runtime's tweening: every tween and sequence of the process, advanced once per
// frame by a pump of the world it was created with (scaled or unscaled frame time).
// Main thread only.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/tweening.h"

namespace engine {
class World;
}

namespace runtime {

class TweenEngine final : public tween::ITweenService {
 public:
  // Advances with `world`'s frames; the engine must go before the world does.
  explicit TweenEngine(engine::World& world);
  // Not attached to a frame loop: the owner calls Update.
  TweenEngine();
  ~TweenEngine() override;
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  void Update(double scaledDelta, double unscaledDelta);
  void SetDefaultEase(tween::Ease ease) { _defaultEase = ease; }

  tween::TweenId To(tween::TweenSpec request) override;
  tween::TweenId NewSequence(engine::Object* target) override;
  void SetEase(tween::TweenId id, tween::Ease ease) override;
  void SetDelay(tween::TweenId id, double seconds) override;
  void SetLoops(tween::TweenId id, int loops, tween::LoopType type) override;
  void SetUpdate(tween::TweenId id, bool unscaledTime) override;
  void OnUpdate(tween::TweenId id, tween::Callback callback) override;
  void OnComplete(tween::TweenId id, tween::Callback callback) override;
  void Append(tween::TweenId sequence, tween::TweenId child) override;
  void Join(tween::TweenId sequence, tween::TweenId child) override;
  void Insert(tween::TweenId sequence, double at, tween::TweenId child) override;
  void AppendInterval(tween::TweenId sequence, double seconds) override;
  void AppendCallback(tween::TweenId sequence, tween::Callback callback) override;
  void InsertCallback(tween::TweenId sequence, double at, tween::Callback callback) override;
  void Kill(tween::TweenId id, bool complete) override;
  void Pause(tween::TweenId id) override;
  void Play(tween::TweenId id) override;
  bool IsActive(tween::TweenId id) const override;
  bool IsPlaying(tween::TweenId id) const override;
  double Elapsed(tween::TweenId id, bool includeLoops) const override;
  double Duration(tween::TweenId id, bool includeLoops) const override;
  int Kill(const engine::Object* target, bool complete) override;
  int Pause(const engine::Object* target) override;
  int Play(const engine::Object* target) override;
  int activeCount() const override;

 private:
  struct Node;
  Node* Find(tween::TweenId id) const;
  Node* FindTopLevel(tween::TweenId id) const;
  Node* FindEditableSequence(tween::TweenId id) const;
  Node* Adopt(Node* sequence, tween::TweenId child);
  Node& NewNode(engine::Object* target, bool sequence);
  static double OneLoop(const Node& n);
  static double FullLength(const Node& n);  // delay + all loops, endless counted once
  static bool TargetGone(const Node& n);
  void Advance(Node& n, double dt);
  void MoveTo(Node& n, double from, double to);
  void Apply(Node& n, double loopOrFrom, double position);
  void Timeline(Node& seq, double from, double to);
  void PlaceChild(Node& child, double local);
  void Finish(Node& n, bool runComplete);
  void MarkKilled(Node& n);
  void Sweep();

  engine::World* _world = nullptr;
  int _pump = -1;
  tween::Ease _defaultEase = tween::Ease::OutQuad;
  tween::TweenId _nextId = 0;
  std::unordered_map<tween::TweenId, std::unique_ptr<Node>> _nodes;
  std::vector<tween::TweenId> _topLevel;  // in creation order
  int _updating = 0;
};

}  // namespace runtime
