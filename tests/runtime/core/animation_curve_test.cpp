#include "platform/engine/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::AnimationCurve;
using engine::Keyframe;

namespace {

TEST(AnimationCurve, HoldsEndValuesOutsideItsKeys) {
  const auto ease = AnimationCurve::EaseInOut(0, 1, 100, 2);
  struct Case {
    float time, value;
  } cases[] = {{-5, 1}, {0, 1}, {100, 2}, {1e6f, 2}, {-std::numeric_limits<float>::infinity(), 1}};
  for (auto c : cases) EXPECT_FLOAT_EQ(ease.Evaluate(c.time), c.value) << "at " << c.time;
  EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 1, 3).Evaluate(42), 3);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
  EXPECT_FLOAT_EQ(AnimationCurve({Keyframe{5, 7}}).Evaluate(0), 7);
}

TEST(AnimationCurve, EaseInOutIsASmoothStepAndLinearIsStraight) {
  const auto ease = AnimationCurve::EaseInOut(0, 1, 100, 2);
  // Flat tangents: 3s^2 - 2s^3 of the way.
  for (float s : {0.1f, 0.25f, 0.5f, 0.9f})
    EXPECT_NEAR(ease.Evaluate(s * 100), 1 + (3 * s * s - 2 * s * s * s), 1e-5) << "at s=" << s;
  EXPECT_LT(ease.Evaluate(10), 1.1f);  // slow start, not a line

  const auto line = AnimationCurve::Linear(2, 10, 4, 0);
  for (float t : {2.0f, 2.5f, 3.0f, 3.99f}) EXPECT_NEAR(line.Evaluate(t), 10 - 5 * (t - 2), 1e-4) << "at " << t;
  // Both constructors with one time make a single key, not a division by zero.
  EXPECT_FLOAT_EQ(AnimationCurve::Linear(1, 4, 1, 9).Evaluate(1), 4);
  EXPECT_FLOAT_EQ(AnimationCurve::EaseInOut(1, 4, 1, 9).Evaluate(2), 4);
}

TEST(AnimationCurve, HermiteSegmentsUseTheirOwnKeysAndTangents) {
  // Keys out of order are sorted; the middle key's tangents shape both of its segments.
  AnimationCurve curve({Keyframe{2, 0, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{1, 1, 2, -2}});
  EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
  // s = 0.5 in [0,1]: h01*1 + h11*1*2 = 0.5 + (-0.125)*2.
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.25f, 1e-6);
  // s = 0.5 in [1,2]: h00*1 + h10*1*(-2) = 0.5 + 0.125*(-2).
  EXPECT_NEAR(curve.Evaluate(1.5f), 0.25f, 1e-6);
  // An infinite tangent holds the left value until the next key.
  AnimationCurve step({Keyframe{0, 1, 0, std::numeric_limits<float>::infinity()}, Keyframe{1, 5}});
  EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
  EXPECT_FLOAT_EQ(step.Evaluate(1), 5);
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndRefusesATakenTime) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKey(5, 1), 0);
  EXPECT_EQ(curve.AddKey(1, 0), 0);
  EXPECT_EQ(curve.AddKey(3, 9), 1);
  EXPECT_EQ(curve.AddKey(3, 4), -1);
  ASSERT_EQ(curve.length(), 3);
  EXPECT_FLOAT_EQ(curve.keys()[1].value, 9);
  curve.RemoveKey(0);
  curve.RemoveKey(7);  // out of range: nothing
  EXPECT_FLOAT_EQ(curve.Evaluate(0), 9);
}

}  // namespace
