#pragma once
// Runs the registered benchmarks and prints, for each figure of ours, the limit measured
// beside it in the same run, their ratio and the goal. Pairs are declared once:
//   RATIO_GOAL("frame tick, 10 000 components", "BM_FrameTick", "BM_BareVirtualLoop", 1.5);
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace benchtable {

struct Pair {
  std::string figure;
  std::string ours;
  std::string limit;  // empty: reported only
  double goal;        // ratio ours / limit must not exceed it; 0: reported only
  std::string unit;   // for reported-only figures: the counter to show
};

int Register(Pair pair);
// Replaces BENCHMARK_MAIN: runs everything, prints the table, exits non-zero on a missed goal
// only when COMPANION_BENCH_STRICT is set.
int Main(int argc, char** argv);

}  // namespace benchtable

#define RATIO_GOAL_CAT2(a, b) a##b
#define RATIO_GOAL_CAT(a, b) RATIO_GOAL_CAT2(a, b)
#define RATIO_GOAL(figure, ours, limit, goal) \
  static int RATIO_GOAL_CAT(ratio_goal_, __LINE__) = ::benchtable::Register({figure, ours, limit, goal, ""})
#define REPORTED_FIGURE(figure, bench, counter) \
  static int RATIO_GOAL_CAT(ratio_goal_, __LINE__) = ::benchtable::Register({figure, bench, "", 0, counter})
