// Start-up of the companion executable on a fresh install, from launch to the first view of the
// first scene with the seed's real bundles, net of the content download loop's two 100 ms rounds,
// beside libcurl in one process (and the curl program, one run) fetching the same files the run
// fetched. Both programs are started the same way, straight from this process: no shell and no
// time-out wrapper stands in front of either.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/ratio_table.h"
#include "devserver/server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kDownloadLoopWaits = 0.2;  // two rounds of the download loop's 100 ms wait

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

extern "C" char** environ;

// Runs `argv` with its output thrown away and returns its exit status; a run that outlives
// `limit` is killed (and reported as failed), so a hung start-up cannot hang the benchmark.
int Run(const std::vector<std::string>& argv, std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock hold(lock);
    if (!ended.wait_for(hold, limit, [&] { return done; })) kill(pid, SIGKILL);
  });
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  {
    std::lock_guard hold(lock);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
  return status;
}

struct Rig {
  fs::path folder;
  std::unique_ptr<devserver::Server> server;
  std::string caFile;
  std::vector<std::string> urls;  // what a start-up fetched, in order
  int runs = 0;

  Rig() {
    std::random_device random;
    folder = fs::temp_directory_path() / ("companion-startup-bench-" + std::to_string(random()));
    fs::create_directories(folder);
    const std::string seed = std::string(COMPANION_SOURCE_DIR "/devserver/seed/make-content ") +
                             Quote(folder / "content") + " >/dev/null 2>&1";
    if (std::system(seed.c_str()) != 0) throw std::runtime_error("the seed script failed");
    devserver::ServerOptions options;
    options.dataDir = folder / "server";
    options.contentDir = folder / "content";
    options.passwordIterations = 1000;
    server = std::make_unique<devserver::Server>(options);
    server->Start();
    const nlohmann::json config = server->AppConfig();
    caFile = config.value("ca_file", "");
    std::ofstream(folder / "app.json") << config.dump();
    std::ofstream(folder / "script.txt") << "until view Onboarding 40\nquit\n";

    const fs::path trace = StartUp();
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      auto record = nlohmann::json::parse(line, nullptr, false);
      if (record.is_discarded() || record.value("kind", "") != "request" || record.value("method", "") != "GET" ||
          record.value("status", 0) != 200)
        continue;
      // The files of the content storage; the server's calls (settings, which may or may not
      // have come back before the first view) need the client's authorisation.
      const std::string url = record.value("url", "");
      if (url.find("/api/") == std::string::npos && url.find("/oauth/") == std::string::npos) urls.push_back(url);
    }
    if (urls.empty()) throw std::runtime_error("the start-up fetched nothing");
  }
  ~Rig() {
    server->Stop();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // One fresh install started until the first view shows; its trace.
  fs::path StartUp() {
    const int n = ++runs;
    const fs::path data = folder / ("data-" + std::to_string(n));
    const fs::path trace = folder / ("trace-" + std::to_string(n) + ".jsonl");
    const int status = Run({COMPANION_EXE, "--config", (folder / "app.json").string(), "--data-dir", data.string(),
                            "--fps", "0", "--trace", trace.string(), "--script", (folder / "script.txt").string()});
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("a start-up failed");
    std::error_code ignored;
    fs::remove_all(data, ignored);
    return trace;
  }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

void BM_StartUpToTheFirstView(benchmark::State& state) {
  Rig& rig = TheRig();
  for (auto _ : state) {
    const auto start = Clock::now();
    const fs::path trace = rig.StartUp();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds - kDownloadLoopWaits);
    fs::remove(trace);
  }
}
BENCHMARK(BM_StartUpToTheFirstView)->UseManualTime()->Unit(benchmark::kMillisecond);

size_t Count(char*, size_t size, size_t n, void* out) {
  *static_cast<size_t*>(out) += size * n;
  return size * n;
}

void BM_CurlSameFiles(benchmark::State& state) {
  Rig& rig = TheRig();
  for (auto _ : state) {
    CURL* easy = curl_easy_init();
    size_t received = 0;
    curl_easy_setopt(easy, CURLOPT_CAINFO, rig.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Count);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    for (const std::string& url : rig.urls) {
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      long status = 0;
      if (curl_easy_perform(easy) != CURLE_OK ||
          (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status), status != 200))
        state.SkipWithError(("cannot fetch " + url).c_str());
    }
    curl_easy_cleanup(easy);
    benchmark::DoNotOptimize(received);
  }
}
BENCHMARK(BM_CurlSameFiles)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same files through the `curl` program, one process for all of them: a launch beside a launch.
void BM_CurlProgramSameFiles(benchmark::State& state) {
  Rig& rig = TheRig();
  std::vector<std::string> command = {"curl", "-sf", "--cacert", rig.caFile};
  for (const std::string& url : rig.urls) command.insert(command.end(), {"-o", "/dev/null", url});
  for (auto _ : state) {
    const int status = Run(command);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the curl program failed");
  }
}
BENCHMARK(BM_CurlProgramSameFiles)->UseRealTime()->Unit(benchmark::kMillisecond);

RATIO_GOAL("start-up to the first view of Main, net of the download loop's waits", "BM_StartUpToTheFirstView",
           "BM_CurlSameFiles", 1.3);
RATIO_GOAL("the same start-up beside the curl program", "BM_StartUpToTheFirstView", "BM_CurlProgramSameFiles", 1.3);

}  // namespace

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }
