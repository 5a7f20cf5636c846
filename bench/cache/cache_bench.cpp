// The cache index rewrite with 10 000 entries against the least any crash-safe rewrite of the
// same bytes costs: a dump of the same map, written to a temporary file, flushed and renamed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "TesmarGroup.Cache/cache_data.h"
#include "TesmarGroup.Cache/custom_cache.h"
#include "bench/support/ratio_table.h"
#include "platform/crypto.h"
#include "tests/support/world/test_world.h"

namespace {

constexpr int kEntries = 10'000;

std::filesystem::path Folder(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("companion-bench-cache-" + std::to_string(::getpid())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string Url(int i) { return "https://storage.example/pictures/" + std::to_string(i) + ".png"; }

void BM_CacheIndexRewrite10k(benchmark::State& state) {
  testkit::TestWorld tw;
  const auto folder = Folder("ours");
  {
    // A run that cached 10 000 pictures leaves this index; the bench's run starts from it.
    nlohmann::json index = nlohmann::json::object();
    for (int i = 0; i < kEntries; ++i) {
      const std::string key = crypto::HashText(Url(i));
      index[key] = 0;
      std::ofstream(folder / key) << 'x';
    }
    std::ofstream(folder / CacheData::CACHE_DATA) << index.dump();
  }
  CacheData::CachePath = folder.string();
  auto& cache = CacheData::Instance();
  if (cache.entries().size() != kEntries) state.SkipWithError("the index did not load");
  const std::string absent = (folder / "absent").string();
  for (auto _ : state) cache.ClearCache(absent, "absent");  // removes nothing, rewrites the index
  std::filesystem::remove_all(folder.parent_path());
}
BENCHMARK(BM_CacheIndexRewrite10k)->Unit(benchmark::kMillisecond);

void BM_DumpFsyncRename10k(benchmark::State& state) {
  const auto folder = Folder("limit");
  nlohmann::json index = nlohmann::json::object();
  for (int i = 0; i < kEntries; ++i) index[crypto::HashText(Url(i))] = 0;
  const std::string path = (folder / "CacheData.json").string(), temp = path + ".tmp";
  for (auto _ : state) {
    const std::string text = index.dump();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), path.c_str());
  }
  std::filesystem::remove_all(folder.parent_path());
}
BENCHMARK(BM_DumpFsyncRename10k)->Unit(benchmark::kMillisecond);

}  // namespace

RATIO_GOAL("cache index rewrite, 10 000 entries", "BM_CacheIndexRewrite10k", "BM_DumpFsyncRename10k", 1.2);

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }
