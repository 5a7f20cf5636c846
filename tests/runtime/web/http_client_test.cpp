/*
 * Runs an HttpClient with two worker threads against an HTTPS server in the same process, and
 * checks both the answers and what the server recorded. A finished request waits in the
 * main-thread queue until World::Step drains it, so an awaiting task moves on only while frames
 * are stepped. Await does that stepping for tests that just need the answer, and the hand-over and
 * shutdown tests step by hand. A time-out or a refused certificate comes back as status 0 with an
 * error text, while an HTTP error status is an ordinary answer with its body.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/web.h"
#include "runtime/core/clocks.h"
#include "runtime/core/main_thread_queue.h"
#include "runtime/core/world.h"
#include "runtime/web/tls_warm_up.h"
#include "tests/support/https/https_server.h"
#include "tests/support/https/plain_listener.h"

namespace {

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::Task;
using testkit::HttpsServer;

// Polls without stepping the world, so a result can be seen while it still sits in the queue. The
// condition is evaluated once more after the loop, so one that turns true during the last sleep
// still counts.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  return condition();
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Steps frames in real time until the task is done; bounded.
  HttpResponse Await(Task<HttpResponse>& task) {
    task.Start();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!task.IsDone() && std::chrono::steady_clock::now() < until) {
      world.Step();
      std::this_thread::sleep_for(1ms);
    }
    // Await returns a value, so the ASSERT macros, which need a void function, cannot be used
    // here; the exception fails the test instead.
    if (!task.IsDone()) throw std::runtime_error("request did not finish");
    return task.Result();
  }

  // The order of these members matters: the client reads the server's CA file while it is built,
  // and destruction in reverse order ends the client before the world and the server.
  HttpsServer server;
  engine::World world{std::make_unique<runtime::ManualClock>()};
  HttpClient client{{.caFile = server.caFile(), .threads = 2}};
};

TEST_F(HttpClientTest, ResultArrivesOnTheMainThreadOnlyWhenTheQueueIsDrained) {
  server.Route("GET", "/api/settings", {.body = "settings"});
  std::thread::id resumedOn;
  HttpResponse response;
  // The lambda needs a name because the coroutine reaches its captures through the lambda object,
  // which must live until the task has finished.
  auto routine = [&]() -> Task<void> {
    auto send = client.SendAsync({.url = server.Url("/api/settings")});
    response = co_await send;
    resumedOn = std::this_thread::get_id();
  };
  auto task = routine();
  task.Start();
  // This wait must not step the world: a step would hand the result over, and the check that the
  // task is still unfinished would fail.
  ASSERT_TRUE(WaitFor([] { return runtime::MainThreadQueue::Instance().size() > 0; }));
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_FALSE(task.IsDone());  // finished on the worker, not handed over yet
  world.Step();
  ASSERT_TRUE(task.IsDone());
  task.Result();
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.body, "settings");
  EXPECT_TRUE(response.IsSuccessStatusCode());
}

TEST_F(HttpClientTest, MethodsHeadersAndBodiesReachTheServer) {
  server.Route("POST", "/api/users",
               {.status = 422, .body = R"({"message":"bad"})", .contentType = "application/json"});
  server.Route("PUT", "/api/users/current", {.status = 200, .body = "ok"});
  server.Route("HEAD", "/api/users/restore", {.status = 200, .headers = {{"X-Checked", "1"}}});

  auto post = client.SendAsync({.method = HttpMethod::Post,
                                .url = server.Url("/api/users"),
                                .headers = {{"Accept", "application/json"}},
                                .body = "username=a&email=b",
                                .contentType = "application/x-www-form-urlencoded"});
  auto put =
      client.SendAsync({.method = HttpMethod::Put, .url = server.Url("/api/users/current"), .body = "{\"x\":1}"});
  auto head = client.SendAsync(
      {.method = HttpMethod::Head, .url = server.Url("/api/users/restore"), .headers = {{"pin", "1234"}}});

  auto postAnswer = Await(post);
  EXPECT_EQ(postAnswer.statusCode, 422);  // an error status still carries its body
  EXPECT_EQ(postAnswer.body, R"({"message":"bad"})");
  EXPECT_EQ(postAnswer.reasonPhrase, "Unprocessable Entity");
  EXPECT_FALSE(postAnswer.IsSuccessStatusCode());
  EXPECT_EQ(postAnswer.error, "");
  // The server sent the name as Content-Type, so this lower-case lookup also shows that letter
  // case is ignored.
  EXPECT_EQ(postAnswer.GetHeader("content-type").value_or(""), "application/json");
  EXPECT_EQ(Await(put).body, "ok");
  auto headAnswer = Await(head);
  EXPECT_EQ(headAnswer.statusCode, 200);
  EXPECT_EQ(headAnswer.GetHeader("X-Checked").value_or(""), "1");

  // Keyed by method, so the checks don't depend on the order in which two workers deliver the
  // requests. Each method is sent once, so no entry overwrites another.
  std::map<std::string, testkit::RecordedRequest> byMethod;
  for (auto& r : server.Requests()) byMethod[r.method] = r;
  EXPECT_EQ(byMethod["POST"].body, "username=a&email=b");
  EXPECT_EQ(byMethod["POST"].Header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
  EXPECT_EQ(byMethod["POST"].Header("Accept").value_or(""), "application/json");
  EXPECT_EQ(byMethod["PUT"].body, "{\"x\":1}");
  // The PUT named no content type, so none may be made up for its body.
  EXPECT_FALSE(byMethod["PUT"].Header("Content-Type").has_value());
  EXPECT_EQ(byMethod["HEAD"].Header("pin").value_or(""), "1234");
}

TEST_F(HttpClientTest, RedirectsNeverCarryCredentialsInTheClearOrToAnotherHost) {
  testkit::PlainListener plain;
  const std::string otherHost = "https://localhost:" + std::to_string(server.port());
  server.Route("GET", "/plain", {.status = 302, .headers = {{"Location", plain.Url("/steal")}}});
  server.Route("POST", "/plain", {.status = 307, .headers = {{"Location", plain.Url("/steal")}}});
  server.Route("PUT", "/plain", {.status = 308, .headers = {{"Location", plain.Url("/steal")}}});
  server.Route("GET", "/away", {.status = 302, .headers = {{"Location", otherHost + "/target"}}});
  server.Route("POST", "/away", {.status = 308, .headers = {{"Location", otherHost + "/target"}}});
  server.Route("GET", "/target", {.body = "moved here"});
  // With this route in place, a POST that was wrongly followed would be answered and recorded, and
  // the loop below would catch it.
  server.Route("POST", "/target", {.body = "posted here"});
  const engine::HeaderList bearer = {{"Authorization", "Bearer canary-token"}};

  auto get = client.SendAsync({.url = server.Url("/plain"), .headers = bearer});
  auto getAnswer = Await(get);
  EXPECT_EQ(getAnswer.error, "Unsupported protocol");
  for (HttpMethod method : {HttpMethod::Post, HttpMethod::Put}) {
    auto send = client.SendAsync({.method = method, .url = server.Url("/plain"), .body = "client_secret=canary"});
    auto answer = Await(send);
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.statusCode, method == HttpMethod::Post ? 307 : 308);  // handed back, not followed
    EXPECT_EQ(answer.GetHeader("Location").value_or(""), plain.Url("/steal"));
  }
  // Counting connections is stricter than looking at received bytes: not even an empty connection
  // to the clear-text address may be opened.
  EXPECT_EQ(plain.ConnectionCount(), 0u);
  EXPECT_EQ(plain.Received(), "");

  auto away = client.SendAsync({.url = server.Url("/away"), .headers = bearer});
  EXPECT_EQ(Await(away).body, "moved here");
  auto posted = client.SendAsync(
      {.method = HttpMethod::Post, .url = server.Url("/away"), .headers = bearer, .body = "password=canary"});
  EXPECT_EQ(Await(posted).statusCode, 308);
  // The count keeps the loop from passing with nothing to check. The GET is followed and gives one
  // visit to /target without its Authorization header; the POST stops at its 308 and adds none, so
  // the total is 1.
  size_t targets = 0;
  for (const auto& r : server.Requests()) {
    if (r.path != "/target") continue;
    ++targets;
    EXPECT_EQ(r.method, "GET");
    EXPECT_FALSE(r.Header("Authorization").has_value());
  }
  EXPECT_EQ(targets, 1u);
}

TEST_F(HttpClientTest, TimeOutAndUntrustedServerAreReportedAsFailures) {
  server.Route("GET", "/never", {.neverAnswer = true});
  // 200 ms is far below the 10 s limit in Await, so it is the client's own time-out that ends the
  // request.
  auto slow = client.SendAsync({.url = server.Url("/never"), .timeoutMs = 200});
  auto timedOut = Await(slow);
  EXPECT_TRUE(timedOut.timedOut);
  EXPECT_EQ(timedOut.statusCode, 0);
  EXPECT_EQ(timedOut.error, "Request timeout");

  HttpsServer stranger;
  stranger.Route("GET", "/", {.body = "hello"});
  auto refused = client.SendAsync({.url = stranger.Url("/")});
  auto answer = Await(refused);
  EXPECT_FALSE(answer.timedOut);
  EXPECT_EQ(answer.statusCode, 0);
  EXPECT_FALSE(answer.error.empty());
  // The handshake fails before any HTTP is sent, so the other server never sees a request line or
  // a header.
  EXPECT_EQ(stranger.RequestCount(), 0u);
}

// Warming up the TLS library runs beside the first handshakes: they must neither race with it nor
// find their checks loosened by it (it loads the same CA into a context of its own).
TEST_F(HttpClientTest, TlsWarmUpRunsBesideRequestsThatStillVerifyTheirPeer) {
  HttpsServer stranger;
  server.Route("GET", "/", {.body = "trusted"});
  stranger.Route("GET", "/", {.body = "stranger"});
  std::vector<std::thread> warmUps;
  // Elements of char are separate memory locations, so each thread can write its own; vector<bool>
  // packs bits together, and the same writes would race.
  std::vector<char> hellos(4, 0);
  // Threads 0 and 2 get a path that cannot be read, threads 1 and 3 the real CA file. The index is
  // captured by value because the loop goes on changing it.
  for (size_t i = 0; i < hellos.size(); ++i)
    warmUps.emplace_back([&, i] { hellos[i] = runtime::web::WarmUpTls(i % 2 ? server.caFile() : "/no/such/ca.pem"); });
  auto trusted = client.SendAsync({.url = server.Url("/")});
  auto refused = client.SendAsync({.url = stranger.Url("/")});
  const HttpResponse ok = Await(trusted);
  const HttpResponse bad = Await(refused);
  // Joining comes before the results are read, and a thread still joinable when destroyed would
  // terminate the program.
  for (auto& t : warmUps) t.join();

  EXPECT_EQ(ok.statusCode, 200);
  EXPECT_EQ(ok.body, "trusted");
  EXPECT_EQ(bad.statusCode, 0);
  EXPECT_FALSE(bad.error.empty());
  EXPECT_EQ(stranger.RequestCount(), 0u);
  // A hello is produced whether or not the CA file could be read: the warm-up never fails a start.
  for (char hello : hellos) EXPECT_TRUE(hello);
}

TEST_F(HttpClientTest, ShutdownAbandonsRequestsInFlightSafely) {
  server.Route("GET", "/never", {.neverAnswer = true});
  bool resumed = false;
  auto routine = [&]() -> Task<void> {
    auto send = client.SendAsync({.url = server.Url("/never")});
    co_await send;
    resumed = true;
  };
  auto first = routine();
  auto second = routine();
  auto third = routine();  // queued behind the two busy workers
  first.Start();
  second.Start();
  third.Start();
  // Two is the most that can arrive, as each worker is held by a request that gets no answer.
  // Waiting for both proves that they are in flight when Shutdown is called.
  ASSERT_TRUE(server.WaitForRequests(2, 5s));
  client.Shutdown();  // must not wait for the server
  // These steps would resume a routine if Shutdown had queued a completion for it.
  for (int i = 0; i < 3; ++i) world.Step();
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(first.IsDone());

  // A send after Shutdown still completes, with an error, so code that awaits it does not hang.
  auto late = client.SendAsync({.url = server.Url("/never")});
  auto answer = Await(late);
  EXPECT_EQ(answer.statusCode, 0);
  EXPECT_FALSE(answer.error.empty());
}

}  // namespace
