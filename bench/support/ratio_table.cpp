/*
 * Runs the registered benchmarks and then prints a table that sets one benchmark's time against
 * another's. Pairs are registered before Main runs; Main passes a collecting reporter to the
 * library, which fills maps keyed by benchmark name, and then looks up both names of each pair
 * there. A pair without a second name is printed as a plain figure, and a goal of zero or less
 * shows the ratio without judging it.
 */
#include "ratio_table.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace benchtable {

namespace {
// A function-local static exists from its first use, so registrations made during static
// initialisation work in whatever order they run.
std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

// Keeps the per-iteration real time and counters of every run, keyed by benchmark name.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      // With repetitions the median is reported after the single runs and overwrites them.
      if (r.run_type != Run::RT_Iteration && r.aggregate_name != "median") continue;
      // The bare function name, without suffixes such as "/real_time/threads:4", so that it
      // matches the registered names.
      std::string name = r.run_name.function_name;
      times[name] = r.GetAdjustedRealTime();
      unitOf[name] = benchmark::GetTimeUnitString(r.time_unit);
      for (const auto& [k, c] : r.counters) counters[name][k] = c.value;
    }
  }
  std::map<std::string, double> times;
  std::map<std::string, std::string> unitOf;
  std::map<std::string, std::map<std::string, double>> counters;
};
}  // namespace

int Register(Pair pair) {
  Pairs().push_back(std::move(pair));
  return 0;
}

int Main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  bool missed = false;
  std::printf("\n%-58s %14s %14s %8s %8s\n", "figure", "ours", "limit", "ratio", "goal");
  for (const auto& p : Pairs()) {
    auto ours = collector.times.find(p.ours);
    if (ours == collector.times.end()) continue;  // filtered out
    if (p.limit.empty()) {
      double value = ours->second;
      std::string unit = collector.unitOf[p.ours];
      if (!p.unit.empty()) {
        // The key must match the counter's name exactly: operator[] gives 0 for an unknown one.
        value = collector.counters[p.ours][p.unit];
        unit = p.unit;
      }
      std::printf("%-58s %11.2f %-2s %14s %8s %8s\n", p.figure.c_str(), value, unit.c_str(), "-", "-", "reported");
      continue;
    }
    auto limit = collector.times.find(p.limit);
    if (limit == collector.times.end() || limit->second <= 0) continue;
    const double ratio = ours->second / limit->second;
    const bool reportedOnly = p.goal <= 0;  // a ratio shown beside the others, with no goal
    const bool ok = reportedOnly || ratio <= p.goal;
    missed |= !ok;
    // The goal is cut to four characters: 1.25 prints as 1.25 and 4 as 4.00.
    std::printf("%-58s %11.1f %-2s %11.1f %-2s %8.2f %7s%s\n", p.figure.c_str(), ours->second,
                collector.unitOf[p.ours].c_str(), limit->second, collector.unitOf[p.limit].c_str(), ratio,
                reportedOnly ? "reported" : ("<=" + std::to_string(p.goal).substr(0, 4)).c_str(), ok ? "" : "  MISSED");
  }
  // A missed goal changes the exit code only when the variable is set, whatever its value.
  return missed && std::getenv("COMPANION_BENCH_STRICT") ? 2 : 0;
}

}  // namespace benchtable
