#pragma once
// The engine's one uniform generator (xorshift128). Its state belongs to the running engine:
// a new engine starts from an unpredictable seed until a host or a test calls InitState, after
// which every draw is the same on every machine.
#include <cstdint>

namespace engine {

class Random {
 public:
  struct State {
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    friend bool operator==(const State&, const State&) = default;
  };

  static void InitState(int seed);
  static State state();
  static void SetState(State state);  // a saved state continues where it was saved

  // From min up to but excluding max; min when the two are equal. With max below min the
  // range runs the other way: above max up to and including min.
  static int Range(int min, int max);
  // From min to max, both ends included.
  static float Range(float min, float max);
  // From 0 to 1, both ends included.
  static float value();
};

}  // namespace engine
