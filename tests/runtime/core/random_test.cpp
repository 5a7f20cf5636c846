/*
 * Checks the random generator for repeatable sequences and for the limits of its ranges. Seeding
 * fixes everything drawn afterwards, and a saved state resumes at the same point. Limits are
 * tested with many draws and, for floats, also with states set by hand to reach both ends.
 */
#include "platform/engine/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/support/world/test_world.h"

using engine::Random;

namespace {

// Mixes the three kinds of draw, so a change in how much of the sequence any of them uses shifts
// the values after it.
std::vector<float> Draws(int seed) {
  Random::InitState(seed);
  std::vector<float> out;
  for (int i = 0; i < 5; ++i) {
    out.push_back(Random::value());
    out.push_back(static_cast<float>(Random::Range(0, 1000)));
    out.push_back(Random::Range(-2.0f, 2.0f));
  }
  return out;
}

TEST(Random, TheSameSeedGivesTheSameSequenceInEveryEngine) {
  std::vector<float> first, second, other;
  {
    testkit::TestWorld w;
    first = Draws(1);
    other = Draws(2);
  }
  {
    testkit::TestWorld w;
    second = Draws(1);
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
  // A saved state continues where it was saved.
  testkit::TestWorld w;
  Random::InitState(7);
  // Moves on by one draw first, so the saved state lies inside the sequence and differs from a
  // fresh seed.
  Random::Range(0, 10);
  const Random::State saved = Random::state();
  const float next = Random::value();
  Random::SetState(saved);
  EXPECT_EQ(Random::value(), next);
}

TEST(Random, IntegerRangesExcludeTheirEnd) {
  testkit::TestWorld w;
  Random::InitState(3);
  std::set<int> seen, reversed;
  for (int i = 0; i < 2000; ++i) {
    seen.insert(Random::Range(0, 3));
    reversed.insert(Random::Range(3, 0));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(reversed, (std::set<int>{1, 2, 3}));  // the other way round: above max, up to min
  // An empty range returns its bound, although that bound would otherwise be excluded.
  EXPECT_EQ(Random::Range(4, 4), 4);
  for (int i = 0; i < 100; ++i) {
    // The width here is 2^32 - 1, which does not fit in an int; computing it in signed arithmetic
    // would overflow.
    const int wide = Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
  }
}

TEST(Random, FloatRangesIncludeBothEnds) {
  testkit::TestWorld w;
  Random::InitState(5);
  for (int i = 0; i < 2000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const float r = Random::Range(2.0f, 5.0f);
    ASSERT_GE(r, 2.0f);
    ASSERT_LE(r, 5.0f);
  }
  // States whose next draw is the top and the bottom of the generator's output.
  Random::SetState({0, 0, 0, 0x007FFFF0});
  EXPECT_EQ(Random::value(), 1.0f);
  // The draw above moved the state on, so it has to be set again to reach the top once more.
  Random::SetState({0, 0, 0, 0x007FFFF0});
  // Compared exactly: rounding while scaling must not miss the end or go past it.
  EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.7f);
  Random::SetState({0, 0, 0, 0});
  EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.1f);
  EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

}  // namespace
