// Requests to a loopback HTTPS server: the engine transport against a reused libcurl easy
// handle, connection reuse, and how many frames a request layer GET takes at 60 fps.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "bench/support/ratio_table.h"
#include "platform/engine.h"
#include "platform/web.h"
#include "runtime/core/clocks.h"
#include "runtime/core/world.h"
#include "runtime/log/log_setup.h"
#include "runtime/web/web_transport.h"
#include "tests/support/https/https_server.h"

using namespace engine;

namespace {

const std::string kBody(200, 'x');

// Started on the first call and shared by the benchmarks that call this. The object is never
// deleted, so its address, port and CA file stay the same until the process ends.
testkit::HttpsServer& Server() {
  static testkit::HttpsServer* server = [] {
    auto* s = new testkit::HttpsServer();
    s->Route("GET", "/ping", {.status = 200, .body = kBody});
    s->Route("GET", "/api/settings",
             {.status = 200, .body = "{\"AndroidVersion\":\"1.0.0\"}", .contentType = "application/json"});
    return s;
  }();
  return *server;
}

// A world whose frames are not paced, with the engine transport pumped every frame.
struct EngineRig {
  // The pump captures `this`, so a rig must stay where it was built. Requests move forward only
  // inside world.Step(), which is why the callers step in a loop until isDone().
  explicit EngineRig(double fps)
      : world(std::make_unique<runtime::RealClock>(fps)), transport({.caFile = Server().caFile()}) {
    runtime::SetConsoleLogEnabled(false);
    runtime::WebTransport::SetCurrent(&transport);
    world.AddPump([this] { transport.Pump(); });
  }
  World world;  // its end is the rig's whole teardown
  runtime::WebTransport transport;
};

// The rig lives outside the timed loop, so iterations can share a connection. A request that never
// ends leaves the loop after 1,000,000 steps and is reported through its response code instead of
// hanging the run.
void BM_EngineTransportGet(benchmark::State& state) {
  EngineRig rig(0);
  const std::string url = Server().Url("/ping");
  for (auto _ : state) {
    auto request = WebRequest::Get(url);
    request.SendWebRequest();
    for (int guard = 0; !request.isDone() && guard < 1'000'000; ++guard) rig.world.Step();
    if (request.responseCode() != 200) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_EngineTransportGet)->UseRealTime();

// Returning size * n tells libcurl that every byte was taken; a smaller number would abort the
// transfer. Without this callback libcurl would write the bodies to stdout, among the results.
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

void BM_ReusedCurlEasyHandle(benchmark::State& state) {
  // One handle serves all iterations, and libcurl keeps its connection open between performs, so
  // the TLS handshake falls on the first one.
  CURL* easy = curl_easy_init();
  const std::string url = Server().Url("/ping");
  const std::string ca = Server().caFile();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
  // Clears libcurl's default CA directory, leaving the file set above.
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  for (auto _ : state) {
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
  }
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_ReusedCurlEasyHandle)->UseRealTime();

// Uses a server of its own so that ConnectionCount() covers just these requests. Each one
// finishes, or runs out of steps, before the next is sent: 1 means full reuse, 100 a new
// connection for each.
void BM_TlsConnectionsFor100Requests(benchmark::State& state) {
  for (auto _ : state) {
    testkit::HttpsServer server;
    server.Route("GET", "/ping", {.status = 200, .body = kBody});
    runtime::SetConsoleLogEnabled(false);
    World world(std::make_unique<runtime::RealClock>(0));
    runtime::WebTransport transport({.caFile = server.caFile()});
    runtime::WebTransport::SetCurrent(&transport);
    world.AddPump([&] { transport.Pump(); });
    for (int i = 0; i < 100; ++i) {
      auto request = WebRequest::Get(server.Url("/ping"));
      request.SendWebRequest();
      for (int guard = 0; !request.isDone() && guard < 1'000'000; ++guard) world.Step();
    }
    state.counters["connections"] = static_cast<double>(server.ConnectionCount());
  }
}
BENCHMARK(BM_TlsConnectionsFor100Requests)->Iterations(1)->UseRealTime();

// `frames` must outlive the task. A request sent in frame 10 and answered in frame 12 adds 3; a
// code other than 200 adds nothing.
Task<void> TimedGet(std::vector<int64_t>* frames) {
  const int64_t start = Time::frameCount();
  auto [text, code] = co_await TesmarGroup::Network::UniversalRequest::GetWebRequestBasicAuth("/api/settings");
  if (code == 200) frames->push_back(Time::frameCount() - start + 1);  // the sending frame counts as the first
}

void BM_RequestLayerGetAt60Fps(benchmark::State& state) {
  EngineRig rig(60);
  std::string host = Server().Url("/");
  host = host.substr(std::string("https://").size());
  host.pop_back();
  TesmarGroup::Network::NetworkConstant::DOMEN = host;
  TesmarGroup::Network::NetworkConstant::SetClientSecret("bench-client-secret-0123456789abcdefghijk");
  std::vector<int64_t> frames;
  for (auto _ : state) {
    auto task = TimedGet(&frames);
    task.Start();
    // 600 frames at 60 fps give a request about ten seconds.
    for (int guard = 0; !task.IsDone() && guard < 600; ++guard) rig.world.Step();
  }
  if (frames.size() > 1) frames.erase(frames.begin());  // the first one opened the connection
  std::sort(frames.begin(), frames.end());
  // The median after sorting: 20 good requests leave 19 samples, and index 9 is the middle one. -1
  // shows that none succeeded.
  state.counters["frames"] = frames.empty() ? -1.0 : static_cast<double>(frames[frames.size() / 2]);
}
BENCHMARK(BM_RequestLayerGetAt60Fps)->Iterations(20)->UseRealTime();

}  // namespace

RATIO_GOAL("a GET through the engine transport, frames uncapped", "BM_EngineTransportGet", "BM_ReusedCurlEasyHandle",
           1.10);
REPORTED_FIGURE("request layer GET at 60 fps, warm (frame it completes on)", "BM_RequestLayerGetAt60Fps", "frames");
REPORTED_FIGURE("TLS connections opened for 100 sequential requests", "BM_TlsConnectionsFor100Requests", "connections");

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }
