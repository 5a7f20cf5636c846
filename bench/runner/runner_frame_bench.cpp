// One frame of the lane runner with 200 live elements (the level's movement, the element list,
// the figure's contacts through the engine's physics step) against the bare arithmetic of the
// same elements in a flat loop: each one moved, and every pair tested for overlap as a contact
// pass does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "TesmarGroup.Runner.Ostrel/elements_movement.h"
#include "TesmarGroup.Runner/collision_trackers.h"
#include "TesmarGroup.Runner/level_elements.h"
#include "bench/support/ratio_table.h"
#include "platform/engine/physics2d.h"
#include "platform/engine/resources.h"
#include "tests/support/world/test_world.h"

using namespace engine;
using namespace TesmarGroup::Runner;

namespace {

constexpr int kElements = 200;
constexpr float kLanes[3] = {1.8f, 0, -1.8f};

// Spawns through the spawner's report, as a row spawner does.
class BenchSpawner : public Spawner {
 public:
  void SetSpawnerData(AbstractSpawnerData*) override {}
  void Add(GameElement* e) { Report(e); }
};

struct Runner {
  testkit::TestWorld world{1.0 / 60};
  Ostrel::ElementsMovement* movement = nullptr;
  std::vector<GameObject*> elements;

  Runner() {
    world.LoadEmptyScene();
    Resources::Register("Bench/Rock", [](GameObject& r) {
      r.AddComponent<Collider2D>()->isTrigger = true;
      r.AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
      r.AddComponent<Obstacle>();
    });
    auto* root = GameObject::Create("Game");
    auto* time = root->AddComponent<GameTime>();
    auto* spawner = root->AddComponent<BenchSpawner>();
    auto* live = root->AddComponent<LevelElements>();
    live->spawner = spawner;
    live->SetEnabled(false);
    live->SetEnabled(true);
    auto* data = root->AddComponent<SpawnerData>();
    movement = root->AddComponent<Ostrel::ElementsMovement>();
    movement->gameTime = time;
    movement->elements = live;
    movement->SetData(data);
    auto* figure = GameObject::Create("Figure", root);
    figure->localPosition = {0, -3.4f, 0};
    figure->AddComponent<Collider2D>()->isTrigger = true;
    figure->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    figure->AddComponent<ObstacleCollisionTracker>();
    auto* parent = GameObject::Create("Elements", root);
    TemplatePtr rock = Resources::Load("Bench/Rock");
    // Rows two units apart far above the figure, so that the frames measured touch nothing.
    for (int i = 0; i < kElements; ++i) {
      GameObject* e = rock->Instantiate(parent);
      e->localPosition = {kLanes[i % 3], 20.0f + 2.0f * (i / 3), 0};
      spawner->Add(e->GetComponent<GameElement>());
      elements.push_back(e);
    }
    for (GameService* s : std::vector<GameService*>{time, spawner, live, movement}) s->StartService();
    world.Step(3);
  }
};

void BM_RunnerFrame200Elements(benchmark::State& state) {
  Runner runner;
  int frames = 0;
  for (auto _ : state) {
    runner.world.Step();
    // Back up every 100 frames so the rows never reach the figure.
    if (++frames % 100 == 0) {
      state.PauseTiming();
      for (GameObject* e : runner.elements) e->localPosition.y += 100 * 3.0f / 60;
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(runner.elements.front()->localPosition.y);
}
BENCHMARK(BM_RunnerFrame200Elements);

void BM_BareMovementAndOverlap200(benchmark::State& state) {
  struct Flat {
    float x, y, w, h;
  };
  std::vector<Flat> all;
  for (int i = 0; i < kElements; ++i) all.push_back({kLanes[i % 3], 20.0f + 2.0f * (i / 3), 1, 1});
  all.push_back({0, -3.4f, 1, 1});  // the figure
  int frames = 0, touching = 0;
  const float step = 3.0f / 60;
  for (auto _ : state) {
    for (int i = 0; i < kElements; ++i) all[i].y -= step;
    // The physics step runs at 50 Hz: five frames in six of sixty test overlaps.
    if (++frames % 6 != 0) {
      for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
          touching += std::fabs(all[i].x - all[j].x) * 2 < all[i].w + all[j].w &&
                      std::fabs(all[i].y - all[j].y) * 2 < all[i].h + all[j].h;
    }
    if (frames % 100 == 0)
      for (int i = 0; i < kElements; ++i) all[i].y += 100 * step;
    benchmark::DoNotOptimize(touching);
  }
}
BENCHMARK(BM_BareMovementAndOverlap200);

RATIO_GOAL("runner frame, 200 live elements", "BM_RunnerFrame200Elements", "BM_BareMovementAndOverlap200", 2);

}  // namespace

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }
