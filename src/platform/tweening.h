#pragma once
// Tweening: values of a target animated over time with an ease, a delay and loops, and
// sequences that place tweens, intervals and callbacks on one timeline.
//
//   tween::To(this, [this] { return Procent; }, [this](float v) { Procent = v; }, 1.f, 0.3)
//       .SetEase(tween::Ease::OutQuad)
//       .OnComplete([this] { ... });
//
// A tween starts playing by itself and advances once per frame; it ends itself when it
// completes (after OnComplete) and dies silently when its target object is destroyed.
// `Tween` and `Sequence` are plain ids: operations on a tween that is gone do nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/locator.h"

namespace tween {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

enum class LoopType {
  Restart,      // every loop runs from the start value to the end value
  Yoyo,         // odd loops run backwards
  Incremental,  // every loop continues from where the last one ended
};

using TweenId = uint64_t;

// Up to four float components: a float, a Vector3, a colour.
using Value = std::array<float, 4>;
using Getter = std::function<Value()>;
using Setter = std::function<void(const Value&)>;
using Callback = std::function<void()>;

// What a tween changes and who owns it. With a target, the tween dies when the target is
// destroyed, and the target's tweens can be paused, resumed and killed together.
struct TweenSpec {
  engine::Object* target = nullptr;
  int components = 1;
  Getter getter;
  Setter setter;
  Value end{};
  double duration = 0;
};

class ITweenService {
 public:
  virtual ~ITweenService() = default;

  virtual TweenId To(TweenSpec request) = 0;
  virtual TweenId NewSequence(engine::Object* target) = 0;

  // Settings; a tween inside a sequence takes them before the sequence starts.
  virtual void SetEase(TweenId id, Ease ease) = 0;
  virtual void SetDelay(TweenId id, double seconds) = 0;
  // loops < 0: for ever (counted as one loop inside a sequence).
  virtual void SetLoops(TweenId id, int loops, LoopType type) = 0;
  // true: advances with unscaled time (runs while the game is paused).
  virtual void SetUpdate(TweenId id, bool unscaledTime) = 0;
  virtual void OnUpdate(TweenId id, Callback callback) = 0;
  virtual void OnComplete(TweenId id, Callback callback) = 0;

  // Sequences. A child handed to a sequence is driven by it from then on.
  virtual void Append(TweenId sequence, TweenId child) = 0;
  virtual void Join(TweenId sequence, TweenId child) = 0;  // at the start of the last appended
  virtual void Insert(TweenId sequence, double at, TweenId child) = 0;
  virtual void AppendInterval(TweenId sequence, double seconds) = 0;
  virtual void AppendCallback(TweenId sequence, Callback callback) = 0;
  virtual void InsertCallback(TweenId sequence, double at, Callback callback) = 0;

  // Control. Kill with `complete` first jumps to the end and runs OnComplete.
  virtual void Kill(TweenId id, bool complete) = 0;
  virtual void Pause(TweenId id) = 0;
  virtual void Play(TweenId id) = 0;
  virtual bool IsActive(TweenId id) const = 0;
  virtual bool IsPlaying(TweenId id) const = 0;
  // Seconds played of the current loop (or of all loops), without the delay.
  virtual double Elapsed(TweenId id, bool includeLoops) const = 0;
  // Length of one loop (or of all loops; negative for endless), without the delay.
  virtual double Duration(TweenId id, bool includeLoops) const = 0;

  // Every top-level tween and sequence with this target. Return how many were affected.
  virtual int Kill(const engine::Object* target, bool complete) = 0;
  virtual int Pause(const engine::Object* target) = 0;
  virtual int Play(const engine::Object* target) = 0;

  virtual int activeCount() const = 0;
};

// No tweening installed: nothing is created and every operation does nothing.
class NullTweenService final : public ITweenService {
 public:
  TweenId To(TweenSpec) override { return 0; }
  TweenId NewSequence(engine::Object*) override { return 0; }
  void SetEase(TweenId, Ease) override {}
  void SetDelay(TweenId, double) override {}
  void SetLoops(TweenId, int, LoopType) override {}
  void SetUpdate(TweenId, bool) override {}
  void OnUpdate(TweenId, Callback) override {}
  void OnComplete(TweenId, Callback) override {}
  void Append(TweenId, TweenId) override {}
  void Join(TweenId, TweenId) override {}
  void Insert(TweenId, double, TweenId) override {}
  void AppendInterval(TweenId, double) override {}
  void AppendCallback(TweenId, Callback) override {}
  void InsertCallback(TweenId, double, Callback) override {}
  void Kill(TweenId, bool) override {}
  void Pause(TweenId) override {}
  void Play(TweenId) override {}
  bool IsActive(TweenId) const override { return false; }
  bool IsPlaying(TweenId) const override { return false; }
  double Elapsed(TweenId, bool) const override { return 0; }
  double Duration(TweenId, bool) const override { return 0; }
  int Kill(const engine::Object*, bool) override { return 0; }
  int Pause(const engine::Object*) override { return 0; }
  int Play(const engine::Object*) override { return 0; }
  int activeCount() const override { return 0; }
};

using Tweening = platform::Locator<ITweenService, NullTweenService>;

// A tween by id, with chained settings.
class Tween {
 public:
  Tween() = default;
  explicit Tween(TweenId id) : _id(id) {}
  TweenId id() const { return _id; }
  explicit operator bool() const { return IsActive(); }

  Tween& SetEase(Ease e) {
    Tweening::Get().SetEase(_id, e);
    return *this;
  }
  Tween& SetDelay(double s) {
    Tweening::Get().SetDelay(_id, s);
    return *this;
  }
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
    Tweening::Get().SetLoops(_id, loops, type);
    return *this;
  }
  Tween& SetUpdate(bool unscaledTime) {
    Tweening::Get().SetUpdate(_id, unscaledTime);
    return *this;
  }
  Tween& OnUpdate(Callback cb) {
    Tweening::Get().OnUpdate(_id, std::move(cb));
    return *this;
  }
  Tween& OnComplete(Callback cb) {
    Tweening::Get().OnComplete(_id, std::move(cb));
    return *this;
  }

  void Kill(bool complete = false) const { Tweening::Get().Kill(_id, complete); }
  void Complete() const { Tweening::Get().Kill(_id, true); }
  void Pause() const { Tweening::Get().Pause(_id); }
  void Play() const { Tweening::Get().Play(_id); }
  bool IsActive() const { return _id != 0 && Tweening::Get().IsActive(_id); }
  bool IsPlaying() const { return _id != 0 && Tweening::Get().IsPlaying(_id); }
  double Elapsed(bool includeLoops = true) const { return Tweening::Get().Elapsed(_id, includeLoops); }
  double Duration(bool includeLoops = true) const { return Tweening::Get().Duration(_id, includeLoops); }

 protected:
  TweenId _id = 0;
};

class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(TweenId id) : Tween(id) {}

  Sequence& Append(const Tween& t) {
    Tweening::Get().Append(_id, t.id());
    return *this;
  }
  Sequence& Join(const Tween& t) {
    Tweening::Get().Join(_id, t.id());
    return *this;
  }
  Sequence& Insert(double at, const Tween& t) {
    Tweening::Get().Insert(_id, at, t.id());
    return *this;
  }
  Sequence& AppendInterval(double s) {
    Tweening::Get().AppendInterval(_id, s);
    return *this;
  }
  Sequence& AppendCallback(Callback cb) {
    Tweening::Get().AppendCallback(_id, std::move(cb));
    return *this;
  }
  Sequence& InsertCallback(double at, Callback cb) {
    Tweening::Get().InsertCallback(_id, at, std::move(cb));
    return *this;
  }
  Sequence& SetEase(Ease e) {
    Tween::SetEase(e);
    return *this;
  }
  Sequence& SetDelay(double s) {
    Tween::SetDelay(s);
    return *this;
  }
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
    Tween::SetLoops(loops, type);
    return *this;
  }
  Sequence& SetUpdate(bool unscaledTime) {
    Tween::SetUpdate(unscaledTime);
    return *this;
  }
  Sequence& OnUpdate(Callback cb) {
    Tween::OnUpdate(std::move(cb));
    return *this;
  }
  Sequence& OnComplete(Callback cb) {
    Tween::OnComplete(std::move(cb));
    return *this;
  }
};

// How a value type maps onto tween components: float, anything with x, y, z (Vector3)
// and anything with r, g, b, a (colours).
template <class T>
struct ValueTraits;

template <>
struct ValueTraits<float> {
  static constexpr int components = 1;
  static Value Pack(float v) { return {v, 0, 0, 0}; }
  static float Unpack(const Value& v) { return v[0]; }
};

template <class T>
requires requires(T t) {
  t.x;
  t.y;
  t.z;
}
struct ValueTraits<T> {
  static constexpr int components = 3;
  static Value Pack(const T& v) { return {v.x, v.y, v.z, 0}; }
  static T Unpack(const Value& v) {
    T t{};
    t.x = v[0];
    t.y = v[1];
    t.z = v[2];
    return t;
  }
};

template <class T>
requires requires(T t) {
  t.r;
  t.g;
  t.b;
  t.a;
}
struct ValueTraits<T> {
  static constexpr int components = 4;
  static Value Pack(const T& v) {
    return {static_cast<float>(v.r), static_cast<float>(v.g), static_cast<float>(v.b), static_cast<float>(v.a)};
  }
  static T Unpack(const Value& v) {
    T t{};
    t.r = static_cast<decltype(t.r)>(v[0]);
    t.g = static_cast<decltype(t.g)>(v[1]);
    t.b = static_cast<decltype(t.b)>(v[2]);
    t.a = static_cast<decltype(t.a)>(v[3]);
    return t;
  }
};

// A tween of any value read by `get` and written by `set`, from its value when the tween
// starts (after its delay) to `end`.
template <class T, class Get, class Set>
Tween To(engine::Object* target, Get get, Set set, T end, double duration) {
  using Tr = ValueTraits<T>;
  TweenSpec request;
  request.target = target;
  request.components = Tr::components;
  request.getter = [get = std::move(get)]() -> Value { return Tr::Pack(static_cast<T>(get())); };
  request.setter = [set = std::move(set)](const Value& v) { set(Tr::Unpack(v)); };
  request.end = Tr::Pack(end);
  request.duration = duration;
  return Tween(Tweening::Get().To(std::move(request)));
}

inline Sequence NewSequence(engine::Object* target = nullptr) { return Sequence(Tweening::Get().NewSequence(target)); }

// Transform shortcuts; the object is the target.
inline Tween DOLocalMove(engine::GameObject* go, engine::Vector3 end, double duration) {
  return To(
      go, [go] { return go->localPosition; }, [go](engine::Vector3 v) { go->localPosition = v; }, end, duration);
}
inline Tween DOMove(engine::GameObject* go, engine::Vector3 end, double duration) {
  return To(
      go, [go] { return go->position(); }, [go](engine::Vector3 v) { go->SetPosition(v); }, end, duration);
}
inline Tween DOScale(engine::GameObject* go, engine::Vector3 end, double duration) {
  return To(
      go, [go] { return go->localScale; }, [go](engine::Vector3 v) { go->localScale = v; }, end, duration);
}

inline int Kill(const engine::Object* target, bool complete = false) { return Tweening::Get().Kill(target, complete); }
inline int Pause(const engine::Object* target) { return Tweening::Get().Pause(target); }
inline int Play(const engine::Object* target) { return Tweening::Get().Play(target); }

}  // namespace tween
