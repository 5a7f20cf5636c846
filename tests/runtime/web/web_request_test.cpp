/*
 * Tests WebRequest and the WebTransport that carries it, against HTTPS servers in the same process
 * and local files. SendWebRequest hands a request to the current transport, and each Pump moves
 * the transfers on, so nothing completes unless a test pumps, either directly or through a world
 * that has the pump added. A finished request holds a result, a status code and an error text, and
 * its download handler holds the body. The transport is shared through SetCurrent, so a test that
 * brings its own must make it current before sending and replace it when done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/web.h"
#include "runtime/core/clocks.h"
#include "runtime/core/world.h"
#include "runtime/web/web_transport.h"
#include "tests/support/https/https_server.h"
#include "tests/support/https/plain_listener.h"

namespace {

using namespace std::chrono_literals;
using engine::WebRequest;
using engine::WebRequestResult;
using testkit::HttpsServer;
using testkit::ScriptedResponse;

// Pumps in real time until `done`; bounded.
bool PumpUntil(runtime::WebTransport& transport, const std::function<bool()>& done,
               std::chrono::milliseconds limit = 10s) {
  // The limit is measured on the steady clock, since network transfers take real time while the
  // world here runs on a manual clock.
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < until) {
    transport.Pump();
    std::this_thread::sleep_for(1ms);
  }
  // Asked again after the loop, so a request that ended in the last pump is not reported as late.
  return done();
}

bool PumpUntilDone(runtime::WebTransport& transport, const WebRequest& request, std::chrono::milliseconds limit = 10s) {
  return PumpUntil(
      transport, [&] { return request.isDone(); }, limit);
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a content
// mismatch.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  // The temporary stream closes at the end of the statement, so the content is on hand for
  // whatever reads the path next.
  std::ofstream(path, std::ios::binary) << content;
}

// A folder of its own, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
    // and holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "companion-web-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    _path = pattern;
  }
  ~TempFolder() {
    // The error_code overload is used because an exception leaving a destructor would terminate
    // the test program.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

class WebRequestTest : public ::testing::Test {
 protected:
  // The server is built before the transport, which needs its CA file. Making the transport
  // current is what connects it to the requests, as they never name one.
  WebRequestTest() : transport({.caFile = server.caFile()}) { runtime::WebTransport::SetCurrent(&transport); }

  // Declared first so that it outlives the transport's open connections.
  HttpsServer server;
  engine::World world{std::make_unique<runtime::ManualClock>()};  // the engine the transport serves
  runtime::WebTransport transport;
};

TEST_F(WebRequestTest, EachMethodReachesTheServerAsSent) {
  server.Route("GET", "/items", {.status = 200, .body = "list", .headers = {{"X-Total", "3"}}});
  server.Route("POST", "/form", {.status = 201, .body = "made"});
  server.Route("POST", "/json", {.status = 200, .body = "{}", .contentType = "application/json"});
  server.Route("PUT", "/put", {.status = 200, .body = "put"});
  server.Route("HEAD", "/head", {.status = 200, .headers = {{"X-Pin", "ok"}}});

  // The query is already escaped and must arrive unchanged: %20 may become neither a space nor
  // %2520.
  auto get = WebRequest::Get(server.Url("/items?sets_id=7&x=a%20b"));
  get.SetRequestHeader("Authorization", "Bearer one");
  get.SetRequestHeader("authorization", "Bearer two");  // replaces, any letter case
  get.SetRequestHeader("Accept", "application/json");
  auto post = WebRequest::Post(server.Url("/form"),
                               {{"grant_type", "password"}, {"user name", "a&b=c"}, {"pass", "пароль+ /"}});
  auto json = WebRequest::PostRaw(server.Url("/json"), R"({"a":1})", "application/json");
  auto put = WebRequest::Put(server.Url("/put"), "{\"name\":\"Вася\"}");
  auto head = WebRequest::Head(server.Url("/head"));
  for (WebRequest* r : {&get, &post, &json, &put, &head}) r->SendWebRequest();
  // All five are in flight together, and pumping for one moves the others too, so later waits may
  // find their request already done.
  for (WebRequest* r : {&get, &post, &json, &put, &head}) ASSERT_TRUE(PumpUntilDone(transport, *r)) << r->url();

  EXPECT_EQ(get.result(), WebRequestResult::Success);
  EXPECT_EQ(get.responseCode(), 200);
  EXPECT_EQ(get.error(), "");
  ASSERT_NE(get.downloadHandler(), nullptr);
  EXPECT_EQ(get.downloadHandler()->text(), "list");
  EXPECT_EQ(get.GetResponseHeader("x-total").value_or(""), "3");
  EXPECT_FALSE(get.GetResponseHeader("X-Absent").has_value());
  EXPECT_EQ(post.responseCode(), 201);
  EXPECT_EQ(post.downloadHandler()->text(), "made");
  EXPECT_EQ(json.GetResponseHeader("Content-Type").value_or(""), "application/json");
  EXPECT_EQ(put.downloadHandler()->text(), "put");
  EXPECT_EQ(head.responseCode(), 200);
  EXPECT_EQ(head.downloadHandler(), nullptr);  // a HEAD has no body to receive
  EXPECT_EQ(head.GetResponseHeader("X-Pin").value_or(""), "ok");

  auto requests = server.Requests();
  // Five requests on five different paths, so the map below loses none of them.
  ASSERT_EQ(requests.size(), 5u);
  std::map<std::string, testkit::RecordedRequest> byPath;
  // The recorded path excludes the query, so the first request is found under /items.
  for (auto& r : requests) byPath[r.path] = r;

  const auto& g = byPath["/items"];
  EXPECT_EQ(g.method, "GET");
  EXPECT_EQ(g.query, "sets_id=7&x=a%20b");
  EXPECT_EQ(g.Header("Authorization").value_or(""), "Bearer two");
  EXPECT_EQ(g.Header("Accept").value_or(""), "application/json");
  EXPECT_EQ(g.body, "");

  const auto& p = byPath["/form"];
  EXPECT_EQ(p.method, "POST");
  EXPECT_EQ(p.Header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
  // Keys and values are escaped as UTF-8 bytes, so the first Cyrillic letter becomes %D0%BF. A
  // space becomes %20 and not a plus sign, while the literal plus becomes %2B; & and = inside a
  // value become %26 and %3D, so they cannot be taken for separators.
  EXPECT_EQ(p.body, "grant_type=password&user%20name=a%26b%3Dc&pass=%D0%BF%D0%B0%D1%80%D0%BE%D0%BB%D1%8C%2B%20%2F");
  // The header was set on the GET only; sharing a transport must not carry it over to another
  // request.
  EXPECT_FALSE(p.Header("Authorization").has_value());
  // libcurl can add Expect: 100-continue to a request with a body, which makes it wait for an
  // interim answer before sending that body.
  EXPECT_FALSE(p.Header("Expect").has_value());

  const auto& j = byPath["/json"];
  EXPECT_EQ(j.Header("Content-Type").value_or(""), "application/json");
  EXPECT_EQ(j.body, R"({"a":1})");

  const auto& u = byPath["/put"];
  EXPECT_EQ(u.method, "PUT");
  EXPECT_EQ(u.body, "{\"name\":\"Вася\"}");
  EXPECT_FALSE(u.Header("Content-Type").has_value());

  EXPECT_EQ(byPath["/head"].method, "HEAD");
}

TEST_F(WebRequestTest, ErrorStatusesAreAnswersWithTheEngineErrorText) {
  struct Case {
    int status;
    WebRequestResult result;
    std::string error;
  };
  const std::vector<Case> cases = {
      {200, WebRequestResult::Success, ""},
      {204, WebRequestResult::Success, ""},
      {302, WebRequestResult::Success, ""},  // followed to /target
      {401, WebRequestResult::ProtocolError, "HTTP/1.1 401 Unauthorized"},
      {404, WebRequestResult::ProtocolError, "HTTP/1.1 404 Not Found"},
      {422, WebRequestResult::ProtocolError, "HTTP/1.1 422 Unprocessable Entity"},
      {500, WebRequestResult::ProtocolError, "HTTP/1.1 500 Internal Server Error"},
      {599, WebRequestResult::ProtocolError, "HTTP/1.1 599"},
  };
  // The redirect needs this route of its own, because the handler below reads the path as a number
  // and std::stoi would throw on "target".
  server.Route("GET", "/target", {.status = 200, .body = "moved here"});
  server.SetHandler([&](const testkit::RecordedRequest& r) {
    int status = std::stoi(r.path.substr(1));
    // HTTP allows no body with a 204, so that one answer stays empty.
    ScriptedResponse answer{.status = status, .body = status == 204 ? "" : "body of " + r.path};
    if (status == 302) answer.headers = {{"Location", "/target"}};
    return answer;
  });
  for (const auto& c : cases) {
    auto request = WebRequest::Get(server.Url("/" + std::to_string(c.status)));
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(transport, request));
    SCOPED_TRACE(c.status);
    EXPECT_EQ(request.result(), c.result);
    // The error text is the status line. 599 has no standard reason phrase, so its text ends right
    // after the number, without a trailing space.
    EXPECT_EQ(request.error(), c.error);
    // After a followed redirect, the code is that of the final answer, so the 302 case reports
    // 200.
    EXPECT_EQ(request.responseCode(), c.status == 302 ? 200 : c.status);
    const std::string body = c.status == 204   ? ""
                             : c.status == 302 ? "moved here"
                                               : "body of /" + std::to_string(c.status);
    EXPECT_EQ(request.downloadHandler()->text(), body);
  }
}

TEST_F(WebRequestTest, RedirectsNeverCarryCredentialsInTheClear) {
  testkit::PlainListener plain;
  struct Case {
    std::string method;
    int status;
  };
  const std::vector<Case> cases = {{"GET", 302},  {"GET", 307},  {"GET", 308},  {"HEAD", 302},
                                   {"POST", 302}, {"POST", 307}, {"POST", 308}, {"PUT", 307}};
  // The path carries the status to answer with, so one handler serves each case: /307 gives a 307
  // that points at the clear-text listener.
  server.SetHandler([&](const testkit::RecordedRequest& r) {
    return ScriptedResponse{.status = std::stoi(r.path.substr(1)), .headers = {{"Location", plain.Url("/steal")}}};
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + std::to_string(c.status));
    const std::string url = server.Url("/" + std::to_string(c.status));
    auto request = c.method == "GET"    ? WebRequest::Get(url)
                   : c.method == "HEAD" ? WebRequest::Head(url)
                   : c.method == "POST" ? WebRequest::Post(url, {{"client_secret", "canary-secret"}})
                                        : WebRequest::Put(url, R"({"password":"canary-password"})");
    request.SetRequestHeader("Authorization", "Bearer canary-token");
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(transport, request));
    // GET and HEAD have no body and are followed, which fails at the http address before a
    // connection is made. POST and PUT stop at the redirect, even for a 302, where many clients
    // would go on with a GET.
    if (c.method == "GET" || c.method == "HEAD") {
      EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
      EXPECT_EQ(request.error(), "Unsupported protocol");
    } else {
      // A body is never sent on: the redirect is the answer.
      EXPECT_EQ(request.result(), WebRequestResult::Success);
      // An unfollowed 3xx counts as a success, so a caller has to look at the code to notice that
      // the request was not carried out at its target.
      EXPECT_EQ(request.responseCode(), c.status);
      EXPECT_EQ(request.GetResponseHeader("Location").value_or(""), plain.Url("/steal"));
    }
  }
  // One request per case: a refused redirect is not tried again.
  EXPECT_EQ(server.RequestCount(), cases.size());
  EXPECT_EQ(plain.ConnectionCount(), 0u);
  EXPECT_EQ(plain.Received(), "");
}

TEST_F(WebRequestTest, RedirectToAnotherHostDropsTheAuthorizationAndNeverResendsABody) {
  // One server under two names: "localhost" and 127.0.0.1 are different hosts to the client.
  const std::string otherHost = "https://localhost:" + std::to_string(server.port());
  server.Route("GET", "/away", {.status = 302, .headers = {{"Location", otherHost + "/target"}}});
  // A relative location stays on the same host, so this redirect is the counterpart that may keep
  // the header.
  server.Route("GET", "/near", {.status = 302, .headers = {{"Location", "/target"}}});
  server.Route("POST", "/token", {.status = 307, .headers = {{"Location", otherHost + "/target"}}});
  server.Route("GET", "/target", {.body = "moved here"});
  server.Route("POST", "/target", {.body = "posted here"});

  auto away = WebRequest::Get(server.Url("/away"));
  auto near = WebRequest::Get(server.Url("/near"));
  auto token = WebRequest::Post(server.Url("/token"), {{"password", "canary-password"}});
  for (WebRequest* r : {&away, &near, &token}) {
    r->SetRequestHeader("Authorization", "Bearer canary-token");
    r->SendWebRequest();
    // Each request ends before the next is sent, which fixes the order of the server's records
    // that the last check relies on.
    ASSERT_TRUE(PumpUntilDone(transport, *r));
  }
  EXPECT_EQ(away.downloadHandler()->text(), "moved here");
  EXPECT_EQ(near.downloadHandler()->text(), "moved here");
  EXPECT_EQ(token.responseCode(), 307);

  // The optional keeps a missing header apart from one that was sent empty.
  std::vector<std::optional<std::string>> targetAuthorization;
  for (const auto& r : server.Requests()) {
    // The server does have a route for this POST, so a body sent on would be answered and show up
    // here.
    EXPECT_NE(r.method + " " + r.path, "POST /target");
    if (r.path == "/target") targetAuthorization.push_back(r.Header("Authorization"));
  }
  // Sent in order: the one that left the host comes first.
  EXPECT_EQ(targetAuthorization, (std::vector<std::optional<std::string>>{std::nullopt, "Bearer canary-token"}));
}

TEST_F(WebRequestTest, CompletionListenersHearEveryEndedRequestOnce) {
  server.Route("GET", "/ok", {.status = 200, .body = "fine"});
  server.Route("PUT", "/missing", {.status = 404});
  std::vector<std::string> heard;
  // Listeners belong to the class and not to one transport, so this one has to be removed before
  // the local vector it writes to goes away.
  const int id = runtime::WebTransport::AddCompletionListener(
      [&](const std::string& method, const std::string& url, int64_t status, const std::string& error) {
        heard.push_back(method + " " + url + " " + std::to_string(status) + " " + error);
      });
  auto ok = WebRequest::Get(server.Url("/ok"));
  ok.SendWebRequest();
  ASSERT_TRUE(PumpUntilDone(transport, ok));
  auto missing = WebRequest::Put(server.Url("/missing"), "x");
  missing.SendWebRequest();
  ASSERT_TRUE(PumpUntilDone(transport, missing));
  auto aborted = WebRequest::Get(server.Url("/ok"));
  aborted.SendWebRequest();
  // Abort reports to the listener at once: the listener is removed on the next line with no pump
  // in between, and the entry is still expected.
  aborted.Abort();
  runtime::WebTransport::RemoveCompletionListener(id);
  // Sent after the removal, so it must complete without adding a fourth entry.
  auto unheard = WebRequest::Get(server.Url("/ok"));
  unheard.SendWebRequest();
  ASSERT_TRUE(PumpUntilDone(transport, unheard));
  // Each entry ends with the error text, so the successful one ends in a space. The aborted
  // request got no answer and reports status 0.
  EXPECT_EQ(heard, (std::vector<std::string>{"GET " + server.Url("/ok") + " 200 ",
                                             "PUT " + server.Url("/missing") + " 404 HTTP/1.1 404 Not Found",
                                             "GET " + server.Url("/ok") + " 0 Request aborted"}));
}

TEST_F(WebRequestTest, TimeOutEndsARequestThatGetsNoAnswer) {
  server.Route("GET", "/never", {.neverAnswer = true});
  auto request = WebRequest::Get(server.Url("/never"));
  // This limit is in seconds.
  request.SetTimeout(1);
  const auto start = std::chrono::steady_clock::now();
  request.SendWebRequest();
  // Pumping may go on for 8 s, well past the limit of 1 s, so a pass means that the request ended
  // itself.
  ASSERT_TRUE(PumpUntilDone(transport, request, 8s));
  // The lower bound shows that the request did wait and did not fail early; 900 ms leaves some
  // slack for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "Request timeout");
  EXPECT_EQ(request.responseCode(), 0);
  // The handler exists even though nothing arrived, so its text can be read after a failure.
  EXPECT_EQ(request.downloadHandler()->text(), "");
}

TEST_F(WebRequestTest, ServerNotTrustedOrWrongNameIsRefused) {
  HttpsServer other;  // its own CA, which our transport does not trust
  other.Route("GET", "/", {.body = "secret"});
  auto request = WebRequest::Get(other.Url("/"));
  request.SendWebRequest();
  ASSERT_TRUE(PumpUntilDone(transport, request));
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "Destination host has an erroneous SSL certificate");
  EXPECT_EQ(request.responseCode(), 0);
  // The certificate is checked during the handshake, so no request reaches a server that fails it.
  EXPECT_EQ(other.RequestCount(), 0u);

  // Trusted CA, but the certificate does not name 127.0.0.1.
  HttpsServer named({.altNames = {"DNS:localhost"}});
  named.Route("GET", "/", {.body = "hello"});
  // This transport trusts the CA of the second server, which leaves the host name as the only
  // reason to refuse it.
  runtime::WebTransport trusting({.caFile = named.caFile()});
  runtime::WebTransport::SetCurrent(&trusting);
  auto byAddress = WebRequest::Get(named.Url("/"));
  byAddress.SendWebRequest();
  // Same server and port as the request before; only the name in the URL differs, and it matches
  // the certificate.
  auto byName = WebRequest::Get("https://localhost:" + std::to_string(named.port()) + "/");
  byName.SendWebRequest();
  ASSERT_TRUE(PumpUntilDone(trusting, byAddress));
  ASSERT_TRUE(PumpUntilDone(trusting, byName));
  EXPECT_EQ(byAddress.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(byName.result(), WebRequestResult::Success) << byName.error();
  EXPECT_EQ(byName.downloadHandler()->text(), "hello");
  // The fixture's transport becomes current again before the local one is destroyed.
  runtime::WebTransport::SetCurrent(&transport);
}

TEST_F(WebRequestTest, FileUrlsReadLocalFiles) {
  TempFolder folder;
  // The space in the name goes into the URL as it is, so file URLs have to accept unescaped paths.
  const auto path = folder.path() / "cached picture.bin";
  // The explicit length of 7 keeps the zero byte in the middle; without it the string would end
  // after the G.
  const std::string bytes("\x89PNG\0\x01\xff", 7);
  WriteFile(path, bytes);

  auto request = WebRequest::Get("file://" + path.string());
  request.SendWebRequest();
  ASSERT_TRUE(PumpUntilDone(transport, request));
  EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
  // Reading a file involves no HTTP, yet success is reported as 200, so callers can treat both
  // kinds of URL alike.
  EXPECT_EQ(request.responseCode(), 200);
  auto data = request.downloadHandler()->data();
  EXPECT_EQ(std::string(data.begin(), data.end()), bytes);

  auto missing = WebRequest::Get("file://" + (folder.path() / "gone.bin").string());
  missing.SendWebRequest();
  ASSERT_TRUE(PumpUntilDone(transport, missing));
  // A missing file is reported like an unreachable server, with code 0, and not as a 404.
  EXPECT_EQ(missing.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(missing.responseCode(), 0);
  EXPECT_FALSE(missing.error().empty());
}

// A fast line would otherwise hand a whole bundle to one frame; the budget is shared by every
// transfer, and a transfer held over it still arrives whole, to a file or into memory.
TEST(WebTransportBudget, BodiesBeyondAFramesBudgetArriveWholeOverSeveralFrames) {
  HttpsServer server;
  engine::World world{std::make_unique<runtime::ManualClock>()};
  constexpr size_t kBudget = 64 * 1024;
  runtime::WebTransport transport({.caFile = server.caFile(), .bytesPerFrame = kBudget});
  runtime::WebTransport::SetCurrent(&transport);
  TempFolder folder;
  // 1 MiB plus 17 bytes is no multiple of the budget or of a 16 KiB chunk, so the last piece is a
  // partial one.
  std::string big(1024 * 1024 + 17, '\0');
  // The pattern repeats every 253 bytes, which does not divide a 16 KiB chunk, so a chunk that is
  // lost, doubled or out of place changes the content.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13 % 253);
  server.Route("GET", "/big", {.body = big, .contentType = "application/octet-stream"});
  server.Route("GET", "/small", {.body = "small"});

  auto toFile = WebRequest::Get(server.Url("/big"));
  toFile.SetDownloadFile((folder.path() / "big.bin").string());
  auto inMemory = WebRequest::Get(server.Url("/big"));
  auto small = WebRequest::Get(server.Url("/small"));
  // Adds up all three transfers because the budget limits their sum in a frame, not each one.
  auto received = [&] { return toFile.downloadedBytes() + inMemory.downloadedBytes() + small.downloadedBytes(); };
  // Sending starts each transfer at once: that is a frame's share too, the one before the first pump.
  for (WebRequest* r : {&toFile, &inMemory, &small}) r->SendWebRequest();
  // The bytes that arrived while sending are the first frame's share, so they start the maximum as
  // well as the running total.
  uint64_t before = received(), mostInAFrame = before;
  int frames = 0;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!(toFile.isDone() && inMemory.isDone() && small.isDone()) && std::chrono::steady_clock::now() < until) {
    transport.Pump();
    ++frames;
    const uint64_t now = received();
    // The totals only grow, so the difference is what this one pump took in.
    mostInAFrame = std::max(mostInAFrame, now - before);
    before = now;
  }
  ASSERT_TRUE(toFile.isDone() && inMemory.isDone() && small.isDone());
  EXPECT_EQ(toFile.result(), WebRequestResult::Success) << toFile.error();
  EXPECT_EQ(ReadFile(folder.path() / "big.bin"), big);
  EXPECT_EQ(inMemory.downloadHandler()->text(), big);
  EXPECT_EQ(small.downloadHandler()->text(), "small");
  // One chunk of libcurl's (at most 16 KiB) may cross the budget; nothing more.
  EXPECT_LE(mostInAFrame, kBudget + CURL_MAX_WRITE_SIZE);
  // With at most 65536 + 16384 = 81920 bytes in a frame, the two big bodies of 1048593 bytes need
  // at least 2097186 / 81920 frames, 25 after integer division.
  EXPECT_GE(frames + 1, static_cast<int>(2 * big.size() / (kBudget + CURL_MAX_WRITE_SIZE)));  // + the sends
  // The transport is local to this test, so it must not stay current once the test returns.
  runtime::WebTransport::SetCurrent(nullptr);
}

TEST_F(WebRequestTest, FileDownloadReportsProgressAndReplacesTheFileWhenComplete) {
  TempFolder folder;
  std::string payload(256 * 1024, '\0');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 % 251);
  // 256 KiB in chunks of 32 KiB makes eight chunks 15 ms apart, slow enough for the loop to see
  // the download partly done.
  server.Route(
      "GET", "/bundle",
      {.body = payload, .contentType = "application/octet-stream", .chunkSize = 32 * 1024, .chunkDelay = 15ms});
  server.Route("GET", "/missing", {.status = 404, .body = "no such bundle"});
  const auto target = folder.path() / "bundle.bin";
  WriteFile(target, "old copy");

  auto request = WebRequest::Get(server.Url("/bundle"));
  request.SetDownloadFile(target.string());
  auto op = request.SendWebRequest();
  std::vector<float> progress;
  bool oldCopyKeptWhileDownloading = true;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!op.isDone() && std::chrono::steady_clock::now() < until) {
    transport.Pump();
    progress.push_back(request.downloadProgress());
    // Looks only while bytes have arrived and the request is still running, the time in which
    // writing straight to the target would show. The &= keeps a single bad reading from being
    // overwritten by later good ones.
    if (request.downloadedBytes() > 0 && !op.isDone()) oldCopyKeptWhileDownloading &= ReadFile(target) == "old copy";
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_TRUE(op.isDone());
  EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
  EXPECT_TRUE(oldCopyKeptWhileDownloading);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // At least one value strictly between 0 and 1 is needed, as a jump from 0 to 1 would also count
  // as sorted.
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }));
  EXPECT_EQ(request.downloadProgress(), 1.0f);
  EXPECT_EQ(request.downloadedBytes(), payload.size());
  EXPECT_EQ(request.downloadHandler()->filePath(), target.string());
  EXPECT_EQ(ReadFile(target), payload);

  // A failed download leaves the old file as it was.
  auto failed = WebRequest::Get(server.Url("/missing"));
  failed.SetDownloadFile(target.string());
  failed.SendWebRequest();
  ASSERT_TRUE(PumpUntilDone(transport, failed));
  EXPECT_EQ(failed.result(), WebRequestResult::ProtocolError);
  // The 404 had a body of its own, which must not end up in the target file.
  EXPECT_EQ(ReadFile(target), payload);

  // No temporary file is left behind either way.
  size_t files = 0;
  // Counts each entry that is not the target, so a leftover under whatever name is noticed.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.path() == target ? 0 : 1;
  EXPECT_EQ(files, 0u);

  auto unwritable = WebRequest::Get(server.Url("/bundle"));
  // The parent folder does not exist and is not created. The server would answer this request, so
  // the failure is one of handling the data and not of the connection.
  unwritable.SetDownloadFile((folder.path() / "no folder" / "x.bin").string());
  unwritable.SendWebRequest();
  ASSERT_TRUE(PumpUntilDone(transport, unwritable));
  EXPECT_EQ(unwritable.result(), WebRequestResult::DataProcessingError);
}

TEST_F(WebRequestTest, SequentialRequestsShareOneConnection) {
  server.Route("GET", "/ping", {.body = "pong"});
  server.Route("POST", "/ping", {.body = "pong"});
  for (int i = 0; i < 10; ++i) {
    // GET and POST alternate, so the connection has to survive a change of method. Each request
    // ends before the next starts, which is why one connection is enough for all ten.
    auto request = i % 2 ? WebRequest::Post(server.Url("/ping"), {{"i", std::to_string(i)}})
                         : WebRequest::Get(server.Url("/ping"));
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(transport, request));
    ASSERT_EQ(request.downloadHandler()->text(), "pong");
  }
  EXPECT_EQ(server.RequestCount(), 10u);
  EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST_F(WebRequestTest, AbortAndDestructionEndARequestInFlight) {
  server.Route("GET", "/never", {.neverAnswer = true});
  auto request = WebRequest::Get(server.Url("/never"));
  auto op = request.SendWebRequest();
  // Waits until the server has the request, so Abort meets a transfer that is really under way.
  ASSERT_TRUE(PumpUntil(transport, [&] { return server.RequestCount() == 1; }));
  EXPECT_FALSE(op.isDone());
  request.Abort();
  // Abort takes effect at once; no pump runs between the call and this check.
  EXPECT_TRUE(op.isDone());
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "Request aborted");
  EXPECT_EQ(transport.activeCount(), 0u);
  // A request can be sent once only, and an aborted one counts as sent.
  EXPECT_THROW(request.SendWebRequest(), std::logic_error);

  // The request is destroyed when the lambda returns, while the operation it gave out lives on.
  // The operation must then report done, or a task awaiting it would wait forever.
  engine::WebRequestAsyncOperation dropped = [&] {
    auto scoped = WebRequest::Get(server.Url("/never"));
    return scoped.SendWebRequest();
  }();
  EXPECT_TRUE(dropped.isDone());
  EXPECT_EQ(transport.activeCount(), 0u);

  // Destroying the transport ends what it still carries.
  auto orphan = WebRequest::Get(server.Url("/never"));
  {
    // The request is declared outside this block, so it outlives its transport and can be asked
    // how it ended.
    runtime::WebTransport shortLived({.caFile = server.caFile()});
    runtime::WebTransport::SetCurrent(&shortLived);
    orphan.SendWebRequest();
  }
  // A transport that is current when destroyed clears the pointer, so later requests find none
  // instead of a dangling one.
  EXPECT_EQ(runtime::WebTransport::Current(), nullptr);
  EXPECT_TRUE(orphan.isDone());
  EXPECT_EQ(orphan.error(), "Request aborted");

  // Without a transport a request fails at once instead of waiting forever.
  auto nowhere = WebRequest::Get(server.Url("/never"));
  nowhere.SendWebRequest();
  EXPECT_TRUE(nowhere.isDone());
  EXPECT_EQ(nowhere.result(), WebRequestResult::ConnectionError);
}

// The request inside the frame loop: awaited by a task, pumped by the world.
class WebRequestInWorldTest : public WebRequestTest {
 protected:
  WebRequestInWorldTest() {
    // The base class has built both world and transport by now. From here on Step pumps the
    // transport, so tests of this fixture never call Pump themselves.
    world.AddPump([this] { transport.Pump(); });
  }

  // Steps frames in real time until `done`; bounded.
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
      // One step runs the pump and resumes tasks whose request has ended, so progress and
      // resumption both happen inside frames.
      world.Step();
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }
};

TEST_F(WebRequestInWorldTest, AwaitedRequestResumesInTheFrameLoop) {
  server.Route("GET", "/settings", {.body = R"({"version":"1.2"})"});
  std::string body;
  // The -1 stands for a routine that never got past its await.
  int64_t frameSeen = -1;
  auto routine = [&]() -> engine::Task<void> {  // named: the task's frame refers to it
    // The request is a local of the coroutine, so it stays alive in the coroutine's frame while
    // the task is suspended; destroying it would abort the transfer.
    auto request = WebRequest::Get(server.Url("/settings"));
    co_await request.SendWebRequest();
    body = request.downloadHandler()->text();
    frameSeen = engine::Time::frameCount();
  };
  auto task = routine();
  task.Start();
  ASSERT_TRUE(StepUntil([&] { return task.IsDone(); }));
  task.Result();
  EXPECT_EQ(body, R"({"version":"1.2"})");
  EXPECT_GE(frameSeen, 1);
}

TEST_F(WebRequestInWorldTest, ServerThatNeverAnswersLeavesFramesTicking) {
  server.Route("GET", "/never", {.neverAnswer = true});
  bool resumed = false;
  auto routine = [&]() -> engine::Task<void> {
    auto request = WebRequest::Get(server.Url("/never"));
    co_await request.SendWebRequest();
    resumed = true;
  };
  auto task = routine();
  task.Start();
  // The steps are counted only once the server holds the request, so all 300 run with a transfer
  // waiting for its answer.
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
  const int64_t before = engine::Time::frameCount();
  // No sleep between steps: if a pump waited for the network, this loop would stall at the first
  // one.
  for (int i = 0; i < 300; ++i) world.Step();
  EXPECT_EQ(engine::Time::frameCount() - before, 300);
  EXPECT_FALSE(resumed);
  // The request is still carried, so the frames went on beside it and not because it had failed.
  EXPECT_EQ(transport.activeCount(), 1u);
}

}  // namespace
