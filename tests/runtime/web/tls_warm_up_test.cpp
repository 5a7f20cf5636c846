#include "runtime/web/tls_warm_up.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/web.h"
#include "runtime/core/clocks.h"
#include "runtime/core/world.h"
#include "tests/support/https/https_server.h"

namespace {

using namespace std::chrono_literals;

engine::HttpResponse Await(engine::World& world, engine::Task<engine::HttpResponse>& task) {
  task.Start();
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!task.IsDone() && std::chrono::steady_clock::now() < until) {
    world.Step();
    std::this_thread::sleep_for(1ms);
  }
  if (!task.IsDone()) throw std::runtime_error("request did not finish");
  return task.Result();
}

// Warming up runs beside the first handshakes: they must neither race with it nor find their
// checks loosened by it (it loads the same CA into a context of its own).
TEST(TlsWarmUp, RunsBesideRequestsThatStillVerifyTheirPeer) {
  testkit::HttpsServer server, stranger;
  server.Route("GET", "/", {.body = "trusted"});
  stranger.Route("GET", "/", {.body = "stranger"});
  engine::World world{std::make_unique<runtime::ManualClock>()};
  engine::HttpClient client{{.caFile = server.caFile(), .threads = 2}};

  std::vector<std::thread> warmUps;
  std::vector<char> hellos(4, 0);
  for (size_t i = 0; i < hellos.size(); ++i)
    warmUps.emplace_back([&, i] { hellos[i] = runtime::web::WarmUpTls(i % 2 ? server.caFile() : "/no/such/ca.pem"); });
  auto trusted = client.SendAsync({.url = server.Url("/")});
  auto refused = client.SendAsync({.url = stranger.Url("/")});
  const engine::HttpResponse ok = Await(world, trusted);
  const engine::HttpResponse bad = Await(world, refused);
  for (auto& t : warmUps) t.join();

  EXPECT_EQ(ok.statusCode, 200);
  EXPECT_EQ(ok.body, "trusted");
  EXPECT_EQ(bad.statusCode, 0);
  EXPECT_FALSE(bad.error.empty());
  EXPECT_EQ(stranger.RequestCount(), 0u);
  // A hello is produced whether or not the CA file could be read: the warm-up never fails a start.
  for (char hello : hellos) EXPECT_TRUE(hello);
}

}  // namespace
