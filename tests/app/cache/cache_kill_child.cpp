// The process that the kill test kills: downloads pictures 0..count-1 from `baseUrl` into the
// cache folder, a few at a time, with fresh holders each run (as a restarted application would).
// Exits 0 once every picture is cached.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TesmarGroup.Cache/cache_data.h"
#include "TesmarGroup.Cache/custom_cache.h"
#include "TesmarGroup.Cache/online_sprite_resource.h"
#include "runtime/web/web_transport.h"
#include "tests/support/world/test_world.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: cache_kill_child CACHE_FOLDER CA_FILE BASE_URL COUNT\n";
    return 2;
  }
  const std::string folder = argv[1], caFile = argv[2], baseUrl = argv[3];
  const int count = std::atoi(argv[4]);
  testkit::TestWorld tw;
  runtime::WebTransport transport({.caFile = caFile});
  runtime::WebTransport::SetCurrent(&transport);
  tw.world().AddPump([&] { transport.Pump(); });
  tw.LoadEmptyScene("Child");
  CacheData::CachePath = folder;

  constexpr int kAtOnce = 4;
  for (int first = 0; first < count; first += kAtOnce) {
    std::vector<std::unique_ptr<OnlineSpriteResource>> holders;
    int pending = 0;
    for (int i = first; i < std::min(count, first + kAtOnce); ++i) {
      holders.push_back(std::make_unique<OnlineSpriteResource>(baseUrl + "/pic/" + std::to_string(i) + ".png"));
      ++pending;
      holders.back()->GetResource([&](engine::SpritePtr) { --pending; });
    }
    if (!tw.StepUntilAnswered([&] { return pending == 0; }, 20000)) return 3;
  }
  for (int i = 0; i < count; ++i)
    if (!CustomCache::IsCached(baseUrl + "/pic/" + std::to_string(i) + ".png", 0)) return 4;
  return 0;
}
