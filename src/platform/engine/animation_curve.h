#pragma once
// A curve through keys: each key has a time, a value and the slopes that leave it to the left
// and to the right. Between two keys the curve is the cubic Hermite spline of their values and
// slopes; before the first key and after the last it holds their values. Design-time content
// uses curves for values that change over game time (speeds, delays, probabilities, scores).
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0, value = 0;
  float inTangent = 0, outTangent = 0;  // value per unit of time; an infinite slope holds the left value
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A smooth step from (timeStart, valueStart) to (timeEnd, valueEnd), flat at both ends.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // A straight line between the two points.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // `value` from timeStart to timeEnd, and so at every time.
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

  // 0 for a curve without keys.
  float Evaluate(float time) const;

  // Inserts in time order; a key at a time that already has one is refused (-1). Returns the index.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
  void RemoveKey(int index);
  const std::vector<Keyframe>& keys() const { return _keys; }
  int length() const { return static_cast<int>(_keys.size()); }

 private:
  std::vector<Keyframe> _keys;  // ordered by time
};

}  // namespace engine
