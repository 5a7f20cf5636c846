/*
 * Random numbers from a four-word xorshift state held in ProcessState. It starts from
 * random_device, and InitState or SetState replaces it. Draws share that one state, so equal
 * sequences need the same seed and the same calls in the same order.
 */
#include "platform/engine/random.h"

#include <random>

#include "platform/engine/process_state.h"

namespace engine {
namespace {

constexpr uint32_t kMantissa = 0x7FFFFF;  // 23 bits: a float in [0, 1] without rounding

Random::State Seeded(uint32_t seed) {
  // Spreads one word over four, as a Mersenne Twister seeds its table.
  Random::State s;
  s.s0 = seed;
  // The added 1 keeps seed 0 usable: it gives 0, 1, 1812433254 and so on, while four zero words
  // would produce zeros for ever.
  s.s1 = s.s0 * 1812433253u + 1;
  s.s2 = s.s1 * 1812433253u + 1;
  s.s3 = s.s2 * 1812433253u + 1;
  return s;
}

struct RandomState {
  Random::State state = Seeded(std::random_device{}());
};

Random::State& Current() { return ProcessState::Of<RandomState>().state; }

uint32_t Next() {
  Random::State& s = Current();
  uint32_t t = s.s0 ^ (s.s0 << 11);
  s.s0 = s.s1;
  s.s1 = s.s2;
  s.s2 = s.s3;
  s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
  return s.s3;
}

}  // namespace

void Random::InitState(int seed) { Current() = Seeded(static_cast<uint32_t>(seed)); }
Random::State Random::state() { return Current(); }
void Random::SetState(State state) { Current() = state; }

int Random::Range(int min, int max) {
  if (min == max) return min;
  if (min < max) {
    // Subtracted in 64 bits because max - min can overflow int. The upper bound is left out:
    // Range(0, 3) gives 0, 1 or 2.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(static_cast<int64_t>(min) + Next() % span);
  }
  // Reversed bounds count down from min: Range(3, 0) gives 3, 2 or 1.
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(min) - max);
  return static_cast<int>(static_cast<int64_t>(min) - Next() % span);
}

float Random::value() { return static_cast<float>(Next() & kMantissa) / static_cast<float>(kMantissa); }

float Random::Range(float min, float max) {
  const float t = value();
  if (min == max || t == 0) return min;
  if (t == 1) return max;
  return min * (1 - t) + max * t;
}

}  // namespace engine
