/*
 * Evaluates a curve through keyframes by cubic Hermite interpolation, holding the end values
 * outside their range. The constructor sorts the keys and AddKey inserts in place, because the
 * binary searches need them in time order.
 */
#include "platform/engine/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
  std::stable_sort(_keys.begin(), _keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart}});
  return AnimationCurve({Keyframe{timeStart, valueStart}, Keyframe{timeEnd, valueEnd}});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // Equal times would divide by zero below; the single key gives valueStart everywhere.
  if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart}});
  const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve({Keyframe{timeStart, valueStart, slope, slope}, Keyframe{timeEnd, valueEnd, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return EaseInOut(timeStart, value, timeEnd, value);
}

float AnimationCurve::Evaluate(float time) const {
  if (_keys.empty()) return 0;
  // NaN fails both range tests below, and the search would then return the end iterator.
  if (std::isnan(time)) return _keys.front().value;
  if (time <= _keys.front().time) return _keys.front().value;
  if (time >= _keys.back().time) return _keys.back().value;
  // The first key after `time`; keys before and after it bound the segment.
  const auto next =
      std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  // The time now lies strictly between the first and last keys, so both neighbours exist and the
  // span is above zero.
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  // A tangent that is not finite makes a step: the earlier value holds until the next key.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float span = b.time - a.time;
  const float s = (time - a.time) / span;
  const float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time, hence the factor `span`. Halfway, at s = 0.5, the values
  // weigh 0.5 each and the tangents 0.125 and -0.125.
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

int AnimationCurve::AddKey(Keyframe key) {
  const auto at =
      std::lower_bound(_keys.begin(), _keys.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
  // A key already at this time is kept and the new one refused.
  if (at != _keys.end() && at->time == key.time) return -1;
  const auto inserted = _keys.insert(at, key);  // may move the keys: measure afterwards
  return static_cast<int>(inserted - _keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index >= 0 && index < length()) _keys.erase(_keys.begin() + index);
}

}  // namespace engine
