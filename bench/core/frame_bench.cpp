// The frame loop's own cost against the work it dispatches.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/ratio_table.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

// Measures what the engine's frame loop adds to the work it dispatches. A world step over 10,000
// components is set against calling their Update directly, and a step over 1,000 waiting tasks
// against resuming 1,000 bare coroutine handles. A last benchmark reports peak memory for the
// populated world. The Update methods store to this volatile so that their work can't be optimised
// away.
volatile int g_sink = 0;

struct KindA : Component {
  int n = 0;
  void Update() override {
    n += 1;
    g_sink = n;
  }
};
struct KindB : Component {
  int n = 0;
  void Update() override {
    n += 2;
    g_sink = n;
  }
};
struct KindC : Component {
  int n = 0;
  void Update() override {
    n += 3;
    g_sink = n;
  }
};

constexpr int kComponents = 10'000;

// Mixed kinds in random order, one per object, as a real scene has them.
std::vector<Component*> Populate() {
  // A fixed seed gives the same sequence of kinds on every call, so the tick and the bare loop run
  // over equal populations.
  std::mt19937 rng(7);
  std::vector<Component*> all;
  all.reserve(kComponents);
  for (int i = 0; i < kComponents; ++i) {
    auto* go = GameObject::Create("o");
    switch (rng() % 3) {
      case 0: all.push_back(go->AddComponent<KindA>()); break;
      case 1: all.push_back(go->AddComponent<KindB>()); break;
      default: all.push_back(go->AddComponent<KindC>()); break;
    }
  }
  return all;
}

void BM_FrameTick10kComponents(benchmark::State& state) {
  testkit::TestWorld w;
  Populate();
  // Two untimed steps keep one-time work of the first frames out of the measurement.
  w.Step(2);
  for (auto _ : state) w.Step();
}
BENCHMARK(BM_FrameTick10kComponents);

void BM_BareVirtualLoop10k(benchmark::State& state) {
  testkit::TestWorld w;
  auto all = Populate();
  w.Step(2);
  for (auto _ : state)
    for (Component* c : all) c->Update();
}
BENCHMARK(BM_BareVirtualLoop10k);

// Never returns, so the same tasks are still waiting at every timed step.
Task<void> EveryFrame() {
  for (;;) co_await NextFrame();
}

void BM_Tasks1000NextFrame(benchmark::State& state) {
  testkit::TestWorld w;
  // Declared after the world, so the tasks are destroyed before it.
  std::vector<Task<void>> tasks;
  for (int i = 0; i < 1000; ++i) tasks.push_back(EveryFrame());
  for (auto& t : tasks) t.Start();
  w.Step(2);
  for (auto _ : state) w.Step();
}
BENCHMARK(BM_Tasks1000NextFrame);

// The least a resumable coroutine needs. It has no destructor, so whoever takes the handle must
// destroy it.
struct Bare {
  struct promise_type {
    Bare get_return_object() { return Bare{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> h;
};

Bare BareLoop() {
  // Suspends on every pass and never finishes, which keeps repeated resume calls valid.
  for (;;) co_await std::suspend_always{};
}

void BM_Resume1000Handles(benchmark::State& state) {
  std::vector<std::coroutine_handle<>> handles;
  // The body has not started yet, because the initial suspend holds it; the first resume enters
  // the loop.
  for (int i = 0; i < 1000; ++i) handles.push_back(BareLoop().h);
  for (auto _ : state)
    for (auto h : handles) h.resume();
  for (auto h : handles) h.destroy();
}
BENCHMARK(BM_Resume1000Handles);

void BM_TestWorldPeakMemory10k(benchmark::State& state) {
  // Forget the peak of the benchmarks that ran before (Linux: "5" resets VmHWM).
  if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", clear);
    std::fclose(clear);
  }
  for (auto _ : state) {
    testkit::TestWorld w;
    Populate();
    w.Step(2);
  }
  // VmHWM is the kernel's high-water mark for resident memory, so it can be read after the worlds
  // are gone. A reading of 51,200 kB is reported as 50 MiB; if the file can't be opened, the
  // figure stays 0.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen("/proc/self/status", "r"), &std::fclose);
  char line[256];
  double kb = 0;
  while (f && std::fgets(line, sizeof line, f.get()))
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  state.counters["peak_MiB"] = kb / 1024.0;
}
BENCHMARK(BM_TestWorldPeakMemory10k)->Iterations(3);

}  // namespace

RATIO_GOAL("one frame tick of 10 000 components of 3 kinds", "BM_FrameTick10kComponents", "BM_BareVirtualLoop10k", 1.5);
RATIO_GOAL("1 000 tasks each awaiting the next frame, one frame", "BM_Tasks1000NextFrame", "BM_Resume1000Handles", 3.0);
// The last argument must match the key set in state.counters.
REPORTED_FIGURE("peak memory of the test world with 10 000 components", "BM_TestWorldPeakMemory10k", "peak_MiB");

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }
