// The server in-process on a free port, spoken to over HTTPS that trusts only its generated CA.

#include "devserver/server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "devserver/files.h"
#include "devserver/secrets.h"

namespace devserver {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Runs every test against a real Server with its own temporary data folder, checking mostly status
// codes and JSON bodies over HTTPS. SetUp starts the server and TearDown destroys it before
// deleting the folder; the helpers build clients, credentials and form requests from what Info()
// reports at that moment, so they also work after a test replaces the server. Token lifetimes
// follow the shared counter now, which tests move forward instead of sleeping. Tests also look at
// what the server leaves on disk, namely the outbox and the request log.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps runs at the same time apart; sharing a folder would make the second
    // server fail on the folder lock.
    dir = fs::temp_directory_path() / ("devserver-test-" + Hex(RandomBytes(6)));
    fs::create_directories(dir / "content" / "lists");
    // The placeholder is stored as it stands; FaultsOnDemand checks that it is served with the
    // content base URL in its place.
    WriteFileAtomically(dir / "content" / "lists" / "tales.json",
                        R"([{"musicUrl":"${CONTENT_BASE_URL}/audio/1.mp3"}])");
    ServerOptions options;
    options.dataDir = dir;
    // The default of 210000 iterations would make each registration and sign-in here needlessly
    // slow.
    options.passwordIterations = 1000;
    options.accessTokenSeconds = 60;
    options.faultSeed = 1;
    // The server calls this from its own threads and it captures the fixture, so now must be
    // atomic and must outlive the server.
    options.clock = [this] { return now.load(); };
    server = std::make_unique<Server>(options);
    server->Start();
  }

  void TearDown() override {
    // The server has to go first, since its database, log and lock live in the folder removed
    // next.
    server.reset();
    fs::remove_all(dir);
  }

  // Each call gives a new client and so a new connection. Tests that care about reusing a
  // connection, or send many requests, keep the returned client.
  std::unique_ptr<httplib::SSLClient> Client() {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server->Info().port);
    client->set_ca_cert_path(server->Info().caFile.c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(5);
    return client;
  }

  // The result begins with "&", so it can only follow another form parameter.
  std::string Credentials() const {
    return "&client_id=" + server->Info().clientId + "&client_secret=" + server->Info().clientSecret;
  }

  httplib::Headers Bearer(const std::string& token) const { return {{"Authorization", "Bearer " + token}}; }
  // These credentials name the application, not a player; tests use them for calls without a
  // signed-in user.
  httplib::Headers Basic() const {
    return {{"Authorization", "Basic " + Base64Encode(server->Info().clientId + ":" + server->Info().clientSecret)}};
  }

  // The temporary client lives until the request is done, and the result owns its response. A
  // result without a response converts to false, which callers test before reading the status.
  httplib::Result PostForm(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) {
    return Client()->Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
  }

  // Gives the HTTP status, or -1 when no answer came, so one comparison covers both failures. The
  // values go into the form body without percent-encoding.
  int CreateUser(const std::string& name, const std::string& email, const std::string& password = "secret1") {
    auto res = PostForm("/api/users", "username=" + name + "&email=" + email + "&password=" + password + Credentials());
    return res ? res->status : -1;
  }

  // A refused sign-in gives a null json rather than a test failure, so callers can check
  // is_object() for either outcome. Only a missing answer fails the test here.
  json Login(const std::string& name, const std::string& password = "secret1") {
    auto res =
        PostForm("/oauth/token", "grant_type=password&username=" + name + "&password=" + password + Credentials());
    EXPECT_TRUE(res);
    if (!res || res->status != 200) return json();
    return json::parse(res->body);
  }

  fs::path dir;
  // A fixed starting time makes expiry exact: time stands still unless a test adds to it.
  std::atomic<std::int64_t> now{1'700'000'000};
  // Declared after now so that it is destroyed before it, as the server's clock reads now.
  std::unique_ptr<Server> server;
};

TEST_F(ServerTest, GrantsRotateRefreshTokensAndAccessTokensExpire) {
  ASSERT_EQ(CreateUser("kid01", "kid01@example.ru"), 200);
  const auto token = Login("kid01");
  ASSERT_TRUE(token.is_object());
  EXPECT_EQ(token["token_type"], "Bearer");
  EXPECT_EQ(token["expires_in"], 60);
  EXPECT_EQ(Login("kid01@example.ru").is_object(), true) << "the e-mail address signs in too";

  auto me = Client()->Get("/api/users/current", Bearer(token["access_token"]));
  ASSERT_TRUE(me);
  ASSERT_EQ(me->status, 200);
  const auto user = json::parse(me->body);
  EXPECT_EQ(user["Username"], "kid01");
  EXPECT_EQ(user["Level"], 1);
  EXPECT_EQ(user["NextLevelPoints"], 100);
  // The collections travel as a string that holds JSON, not as an array.
  EXPECT_EQ(user["Collections"], "[]");

  // Wrong secret and wrong password are refused as RFC 6749 says.
  auto wrongClient = PostForm(
      "/oauth/token", "grant_type=password&username=kid01&password=secret1&client_id=qpulbr_dcczbk&client_secret=nope");
  ASSERT_TRUE(wrongClient);
  EXPECT_EQ(wrongClient->status, 401);
  EXPECT_EQ(json::parse(wrongClient->body)["error"], "invalid_client");
  auto wrongPassword = PostForm("/oauth/token", "grant_type=password&username=kid01&password=nope12" + Credentials());
  ASSERT_TRUE(wrongPassword);
  EXPECT_EQ(wrongPassword->status, 400);
  EXPECT_EQ(json::parse(wrongPassword->body)["error"], "invalid_grant");

  // The token lives 60 seconds, so 61 puts the clock just past its end.
  now += 61;
  auto expired = Client()->Get("/api/users/current", Bearer(token["access_token"]));
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->status, 401);

  // Kept in a variable because the same body is sent twice, the second time to show that the token
  // is spent.
  const std::string refreshBody =
      "grant_type=refresh_token" + Credentials() + "&refresh_token=" + token["refresh_token"].get<std::string>();
  auto refreshed = PostForm("/oauth/token", refreshBody);
  ASSERT_TRUE(refreshed);
  ASSERT_EQ(refreshed->status, 200);
  const auto next = json::parse(refreshed->body);
  // Refreshing hands out a new refresh token as well, so a client has to store both.
  EXPECT_NE(next["refresh_token"], token["refresh_token"]);
  auto again = Client()->Get("/api/users/current", Bearer(next["access_token"]));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  // The used refresh token does not work a second time.
  auto reused = PostForm("/oauth/token", refreshBody);
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->status, 400);
  EXPECT_EQ(json::parse(reused->body)["error"], "invalid_grant");
}

TEST_F(ServerTest, ReuseIntervalLetsParallelRefreshesSucceedOnlyBriefly) {
  // The fixture's server holds the lock on this folder and must be gone before another one can
  // start on it.
  server.reset();
  ServerOptions options;
  options.dataDir = dir;
  options.passwordIterations = 1000;
  options.refreshReuseSeconds = 5;
  options.clock = [this] { return now.load(); };
  server = std::make_unique<Server>(options);
  server->Start();
  ASSERT_EQ(CreateUser("twice", "twice@example.ru"), 200);
  const std::string body = "grant_type=refresh_token" + Credentials() +
                           "&refresh_token=" + Login("twice")["refresh_token"].get<std::string>();
  EXPECT_EQ(PostForm("/oauth/token", body)->status, 200);
  // With the first use at T, T+5 is still accepted and T+6 below is refused. The interval counts
  // from the first use: had the second use at T+5 renewed it, T+6 would pass as well.
  now += 5;
  EXPECT_EQ(PostForm("/oauth/token", body)->status, 200);
  now += 1;
  EXPECT_EQ(PostForm("/oauth/token", body)->status, 400);
}

TEST_F(ServerTest, RegistrationErrorsUseTheValidationRecord) {
  ASSERT_EQ(CreateUser("taken", "taken@example.ru"), 200);
  // A null error means the answer must not mention that field. The rows show that names are
  // compared without regard to case ("TAKEN" collides with "taken") and that one answer reports
  // the problems of both fields ("bad name" with a used address).
  struct Case {
    std::string name, email;
    const char* usernameError;
    const char* emailError;
  } cases[] = {
      {"taken", "other@example.ru", "The username has already been taken.", nullptr},
      {"TAKEN", "other@example.ru", "The username has already been taken.", nullptr},
      {"fresh", "taken@example.ru", nullptr, "The email has already been taken."},
      {"bad name", "taken@example.ru", "Not acceptable.", "The email has already been taken."},
      {"x", "fresh@example.ru", "Not acceptable.", nullptr},
  };
  for (const auto& c : cases) {
    auto res = PostForm("/api/users", "username=" + c.name + "&email=" + c.email + "&password=secret1" + Credentials());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422) << c.name;
    const auto body = json::parse(res->body);
    // The record carries a general message next to the errors by field; each field holds a list,
    // of which the first entry is compared.
    EXPECT_TRUE(body["message"].is_string());
    if (c.usernameError) {
      EXPECT_EQ(body["errors"]["username"][0], c.usernameError) << c.name;
    } else {
      EXPECT_FALSE(body["errors"].contains("username")) << c.name;
    }
    if (c.emailError) {
      EXPECT_EQ(body["errors"]["email"][0], c.emailError) << c.name;
    } else {
      EXPECT_FALSE(body["errors"].contains("email")) << c.name;
    }
  }
  // Name and address are both free here, so the 401 comes from the missing client credentials
  // alone.
  auto noClient = PostForm("/api/users", "username=fresh&email=fresh@example.ru&password=secret1");
  ASSERT_TRUE(noClient);
  EXPECT_EQ(noClient->status, 401);
  // The confirmation mail of the first registration waits in the outbox.
  int mails = 0;
  // Exactly one mail also proves that none of the refused registrations sent one.
  for (const auto& entry : fs::directory_iterator(server->OutboxDir())) {
    const auto mail = json::parse(*ReadFile(entry.path()));
    EXPECT_EQ(mail["kind"], "confirm-email");
    EXPECT_EQ(mail["to"], "taken@example.ru");
    ++mails;
  }
  EXPECT_EQ(mails, 1);
}

TEST_F(ServerTest, FavouritesFollowTheUserAndTheCollectionCounts) {
  ASSERT_EQ(CreateUser("fan01", "fan01@example.ru"), 200);
  const auto token = Login("fan01")["access_token"].get<std::string>();
  auto client = Client();

  auto fav = client->Put("/api/subjects/2/actions/favorite", Bearer(token), " ", "text/plain");
  ASSERT_TRUE(fav);
  ASSERT_EQ(fav->status, 200);
  EXPECT_EQ(json::parse(fav->body)["favorite"], true);
  auto list = client->Get("/api/subjects?sets_id=1", Bearer(token));
  ASSERT_TRUE(list);
  const auto subjects = json::parse(list->body);
  ASSERT_EQ(subjects.size(), 4u);
  // The flag must be true for subject 2 and false for the other three, so both a lost and a
  // spilled favourite would show.
  for (const auto& s : subjects) EXPECT_EQ(s["favorite"], s["id"] == 2) << s.dump();
  EXPECT_EQ(json::parse(client->Get("/api/subjects/favorites", Bearer(token))->body).size(), 1u);

  auto unfav = client->Put("/api/subjects/2/actions/unfavorite", Bearer(token), " ", "text/plain");
  ASSERT_TRUE(unfav);
  EXPECT_EQ(json::parse(unfav->body)["favorite"], false);
  EXPECT_EQ(json::parse(client->Get("/api/subjects/favorites", Bearer(token))->body).size(), 0u);
  // An unknown subject is refused, not silently stored as a favourite.
  auto missing = client->Put("/api/subjects/999/actions/favorite", Bearer(token), " ", "text/plain");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  // A favourite belongs to a player, and client credentials name none, hence 401.
  auto anonymous = client->Put("/api/subjects/2/actions/favorite", Basic(), " ", "text/plain");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);

  // Owned elements pushed by the app count in the collection list.
  auto put = client->Put("/api/users/current", Bearer(token), R"({"collections":["1","S03","x"], "avatar":"4"})", "");
  ASSERT_TRUE(put);
  ASSERT_EQ(put->status, 200);
  // The request key is lower case, while the user record in the answer spells it with a capital.
  EXPECT_EQ(json::parse(put->body)["Avatar"], "4");
  const auto sets = json::parse(client->Get("/api/sets", Bearer(token))->body);
  ASSERT_GE(sets.size(), 1u);
  // Three entries were sent, "1", "S03" and "x", and two of them count towards the four of this
  // set.
  EXPECT_EQ(sets[0]["haveItems"], 2);
  EXPECT_EQ(sets[0]["totalItems"], 4);
  // The same list asked for with client credentials has no player behind it, so nothing is owned.
  EXPECT_EQ(json::parse(client->Get("/api/sets", Basic())->body)[0]["haveItems"], 0);
}

TEST_F(ServerTest, FaultsOnDemand) {
  auto client = Client();
  // The administrator signs with a user name and password here, in the same Basic scheme that
  // Basic() uses for the client.
  const httplib::Headers admin = {
      {"Authorization", "Basic " + Base64Encode(server->Info().adminUsername + ":" + server->Info().adminPassword)}};
  // ASSERT_ macros return from the enclosing function, which here is the lambda: a failed setup is
  // recorded, but the test goes on.
  auto set = [&](const std::string& body) {
    auto res = client->Put("/api/admin/faults", admin, body, "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
  };
  // The client credentials are valid but lack the right, so the answer is 403 and not 401.
  auto refused = client->Put("/api/admin/faults", Basic(), R"({"error_next":1})", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);

  set(R"({"error_next": 1})");
  // A "next" fault is a counter: with 1, the first request uses it up and the second is answered
  // normally.
  EXPECT_EQ(client->Get("/api/settings", Basic())->status, 500);
  EXPECT_EQ(client->Get("/api/settings", Basic())->status, 200);

  ASSERT_EQ(CreateUser("flaky", "flaky@example.ru"), 200);
  const auto token = Login("flaky")["access_token"].get<std::string>();
  set(R"({"unauthorized_next": 2, "unauthorized_empty_body": true})");
  EXPECT_EQ(client->Get("/api/settings", Basic())->status, 200) << "basic requests are not counted";
  // With the counter at 2, two bearer requests get 401 and the third gets 200 with the same token,
  // so the refusals came from the fault and not from the session.
  auto first = client->Get("/api/users/current", Bearer(token));
  EXPECT_EQ(first->status, 401);
  EXPECT_TRUE(first->body.empty());
  EXPECT_EQ(client->Get("/api/users/current", Bearer(token))->status, 401);
  EXPECT_EQ(client->Get("/api/users/current", Bearer(token))->status, 200);

  set(R"({"unparsable_next": 1})");
  auto broken = client->Get("/api/settings", Basic());
  EXPECT_EQ(broken->status, 200);
  // With exceptions turned off, parse returns a discarded value for broken JSON instead of
  // throwing. The status above stays 200, so a client notices only when it parses.
  EXPECT_TRUE(json::parse(broken->body, nullptr, false).is_discarded());

  set(R"({"drop_next": 1})");
  // A separate client takes the closed connection, which leaves the shared one untouched for the
  // later steps.
  auto dropped = Client()->Get("/api/settings", Basic());
  EXPECT_FALSE(dropped) << "no answer at all";

  set(R"({"timeout_next": 1, "timeout_ms": 3000})");
  auto impatient = Client();
  // The arguments are seconds and microseconds, so this client gives up after 300 ms while the
  // server holds the request for 3000 ms.
  impatient->set_read_timeout(0, 300000);
  EXPECT_FALSE(impatient->Get("/api/settings", Basic()));

  set(R"({"latency_ms": 200, "path_prefix": "/storage/"})");
  const auto start = std::chrono::steady_clock::now();
  // The path falls under the prefix set above, so the delay applies; storage needs no credentials.
  auto tales = client->Get("/storage/lists/tales.json");
  ASSERT_TRUE(tales);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(json::parse(tales->body)[0]["musicUrl"], server->Info().contentBaseUrl + "/audio/1.mp3");

  EXPECT_EQ(client->Delete("/api/admin/faults", admin)->status, 200);
  // The in-process view is read to confirm that the HTTP call cleared the configuration the server
  // uses.
  EXPECT_EQ(server->Faults().latencyMs, 0);
}

TEST_F(ServerTest, TheTokenGrantDoesNotUseUpTheUnauthorizedFault) {
  ASSERT_EQ(CreateUser("signed", "signed@example.ru"), 200);
  const auto token = Login("signed");
  auto client = Client();
  const httplib::Headers admin = {
      {"Authorization", "Basic " + Base64Encode(server->Info().adminUsername + ":" + server->Info().adminPassword)}};
  // Set only after the sign-in, with a count of 1, so that what follows shows which request uses
  // it up.
  ASSERT_EQ(client->Put("/api/admin/faults", admin, R"({"unauthorized_next": 1})", "application/json")->status, 200);
  // The app signs its refresh with the bearer token it is replacing.
  auto refreshed = client->Post(
      "/oauth/token", Bearer(token["access_token"]),
      "grant_type=refresh_token" + Credentials() + "&refresh_token=" + token["refresh_token"].get<std::string>(),
      "application/x-www-form-urlencoded");
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->status, 200);
  const auto next = json::parse(refreshed->body)["access_token"].get<std::string>();
  // The grant carried a bearer token and still got 200, so the counter is untouched and the first
  // ordinary bearer request takes the 401. The one after it succeeds with the same token.
  EXPECT_EQ(client->Get("/api/users/current", Bearer(next))->status, 401);
  EXPECT_EQ(client->Get("/api/users/current", Bearer(next))->status, 200);
}

TEST_F(ServerTest, PathsWithControlCharactersAreNotFound) {
  auto client = Client();
  // Shows that the plain path exists; otherwise the 404s below would prove nothing.
  ASSERT_EQ(client->Get("/storage/lists/tales.json")->status, 200);
  // In the first path, a name cut at the zero byte would open the JSON file while the ending still
  // says .png. The rest put a control character at the end, inside a folder name or on an API
  // route.
  for (const char* path :
       {"/storage/lists/tales.json%00.png", "/storage/lists/tales.json%00", "/storage/lists%0a/tales.json",
        "/storage/lists/tales.json%1f", "/storage/lists/tales.json%7f", "/api/settings%00"}) {
    auto res = client->Get(path, Basic());
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    // Guards against an answer whose type was chosen from the ending after the zero byte.
    EXPECT_EQ(res->get_header_value("Content-Type").find("image/png"), std::string::npos) << path;
  }
}

TEST_F(ServerTest, EveryRouteHasOneBodyLimit) {
  auto client = Client();
  const httplib::Headers admin = {
      {"Authorization", "Basic " + Base64Encode(server->Info().adminUsername + ":" + server->Info().adminPassword)}};
  // 2 << 20 is 2097152 characters, well past the limit even before the JSON around them.
  const std::string huge = json{{"Big", std::string(2 << 20, 'x')}}.dump();
  auto settings = client->Put("/api/admin/settings", admin, huge, "application/json");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->status, 413);
  auto after = client->Get("/api/settings", Basic());
  ASSERT_TRUE(after);
  // The refusal must come before the settings are merged, not after.
  EXPECT_FALSE(json::parse(after->body).contains("Big")) << "the refused body changed nothing";
  auto faults = Client()->Put("/api/admin/faults", admin, huge, "application/json");
  ASSERT_TRUE(faults);
  EXPECT_EQ(faults->status, 413);
  // No client credentials are sent, yet the answer is 413 and not 401: the size is judged first.
  auto signUp = PostForm("/api/users", "username=big&email=big@example.ru&password=" + std::string(2 << 20, 'p'));
  ASSERT_TRUE(signUp);
  EXPECT_EQ(signUp->status, 413);
  // Below the limit a large administrator body is still taken, but the settings never outgrow it.
  const std::string large = json{{"Large", std::string(600 << 10, 'y')}}.dump();
  // 600 << 10 is 614400 characters, which fits in one body.
  EXPECT_EQ(Client()->Put("/api/admin/settings", admin, large, "application/json")->status, 200);
  const std::string more = json{{"More", std::string(600 << 10, 'z')}}.dump();
  // This body is no larger than the accepted one, but stored together the two values would reach
  // 1228800 characters, so the merged settings are refused.
  EXPECT_EQ(Client()->Put("/api/admin/settings", admin, more, "application/json")->status, 413);
  EXPECT_FALSE(json::parse(Client()->Get("/api/settings", Basic())->body).contains("More"));
}

TEST_F(ServerTest, ConnectionsStayOpenForManyRequests) {
  auto client = Client();
  client->set_keep_alive(true);
  // All requests go through one client, which may reuse its connection because keep-alive is on.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(client->Get("/api/settings", Basic())->status, 200);
  client->stop();
  // Each TCP connection has its own client port, so the number of distinct ports in the log is the
  // number of connections. This works because SetUp sends no requests that would add another port.
  std::set<std::int64_t> connections;
  std::istringstream log(*ReadFile(dir / "requests.jsonl"));
  for (std::string line; std::getline(log, line);)
    connections.insert(json::parse(line).at("remote_port").get<std::int64_t>());
  EXPECT_EQ(connections.size(), 1u);
}

TEST_F(ServerTest, TwoHundredClientsHoldingTheirConnectionsAreAllServed) {
  constexpr int kClients = 200;
  // Opens only when all 200 threads have arrived. A server that ties up a limited number of
  // workers with open connections would leave some first requests unanswered until they time out.
  std::barrier allConnected(kClients);
  std::atomic<int> served{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&] {
      auto client = Client();
      client->set_keep_alive(true);
      // Two hundred handshakes at once queue for the cores of a small machine: the point is
      // that every one is served, not how soon.
      client->set_connection_timeout(30);
      client->set_read_timeout(30);
      // A failed request gives an empty result instead of throwing, so the thread still reaches
      // the barrier and cannot leave the others waiting forever.
      auto first = client->Get("/api/settings", Basic());
      // Every connection stays open until all are: none may wait for another to close.
      allConnected.arrive_and_wait();
      auto second = client->Get("/api/settings", Basic());
      // Counts a client only when both answers arrived; the second shows that the connection or
      // its replacement is served while all the others are held.
      if (first && first->status == 200 && second && second->status == 200) ++served;
    });
  }
  // The threads use locals of this test by reference, so they must finish before it returns.
  for (auto& t : clients) t.join();
  EXPECT_EQ(served.load(), kClients);
}

TEST_F(ServerTest, StoppingDoesNotWaitForIdleConnections) {
  auto client = Client();
  client->set_keep_alive(true);
  // A completed request makes sure the connection is really open and idle before the stop.
  ASSERT_EQ(client->Get("/api/settings", Basic())->status, 200);
  // The client keeps its connection open and idle.
  const auto start = std::chrono::steady_clock::now();
  server->Stop();
  // Waiting for the client to close would never end here, as it lives until the test returns; five
  // seconds leaves room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ServerTest, APortInUseOrOutOfRangeIsRefusedAtStart) {
  // A folder of its own, so the refusal comes from the port and not from the lock on the first
  // server's folder.
  const fs::path other = dir / "other";
  auto start = [&](int port) {
    ServerOptions options;
    options.dataDir = other;
    options.passwordIterations = 1000;
    options.port = port;
    Server second(options);
    second.Start();
  };
  // The two checks cannot stand in for each other: std::invalid_argument is a logic_error, not a
  // runtime_error.
  EXPECT_THROW(start(server->Info().port), std::runtime_error) << "a listening port is not shared";
  // -1 and 65536 are the values just outside the valid range.
  for (int port : {-1, 65536, 70000}) EXPECT_THROW(start(port), std::invalid_argument) << port;
}

TEST_F(ServerTest, ASecondServerOnTheSameDataFolderIsRefused) {
  ServerOptions options;
  options.dataDir = dir;
  options.passwordIterations = 1000;
  // The port stays 0, so only the folder can be in conflict.
  Server second(options);
  try {
    second.Start();
    FAIL() << "the second server started";
  } catch (const DataFolderInUse& e) {
    // The message has to name the folder, because the executable prints it as the whole
    // explanation.
    EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(Client()->Get("/api/settings", Basic())->status, 200) << "the first one still serves";
  server->Stop();
  // The same object is started again, so a failed Start must leave nothing behind that blocks a
  // second try.
  EXPECT_NO_THROW(second.Start()) << "the folder is free once the first one stops";
}

TEST_F(ServerTest, LeaderboardPositionsFollowPointsAndBans) {
  ASSERT_EQ(CreateUser("first", "first@example.ru"), 200);
  ASSERT_EQ(CreateUser("second", "second@example.ru"), 200);
  const auto a = Login("first")["access_token"].get<std::string>();
  const auto b = Login("second")["access_token"].get<std::string>();
  // The administrator is also an ordinary account that signs in through the password grant.
  const auto admin =
      Login(server->Info().adminUsername, server->Info().adminPassword)["access_token"].get<std::string>();
  auto client = Client();
  // Asks the server anew each time, so a position kept from before a change would show up.
  auto position = [&](const std::string& token) {
    return json::parse(client->Get("/api/users/current", Bearer(token))->body)["LeaderboardPosition"].get<int>();
  };
  auto admin_post = [&](const char* path, const std::string& body) {
    return client->Post(path, Bearer(admin), body, "application/x-www-form-urlencoded")->status;
  };
  EXPECT_EQ(position(a), 1);
  EXPECT_EQ(position(b), 1) << "equal points share a place";
  // Raising the level raises the points too, which puts "second" ahead and moves "first" from 1 to
  // 2.
  ASSERT_EQ(admin_post("/api/admin/setlevel", "username=second&level=3"), 200);
  EXPECT_EQ(position(a), 2);
  EXPECT_EQ(position(b), 1);
  ASSERT_EQ(admin_post("/api/admin/ban", "username=second&banned=1"), 200);
  EXPECT_EQ(position(a), 1) << "a banned player no longer counts";
  // -1 stands for no position while the player is banned.
  EXPECT_EQ(position(b), -1);
  ASSERT_EQ(CreateUser("third", "third@example.ru"), 200);
  ASSERT_EQ(admin_post("/api/admin/setlevel", "username=third&level=2"), 200);
  // "third" at level 2 is ahead of "first" at level 1, and the banned "second" is still left out,
  // which gives 2 and not 3.
  EXPECT_EQ(position(a), 2) << "a new player ahead counts";
}

TEST_F(ServerTest, BandwidthFaultSlowsOnlyTheFilteredPathsAndKeepsTheBytes) {
  std::string picture(40000, '\0');
  // Since 7 is odd, the pattern runs through all 256 byte values, zero included, before it
  // repeats. Text handling or most misplaced chunks would therefore change the bytes.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
  fs::create_directories(dir / "content" / "pictures");
  WriteFileAtomically(dir / "content" / "pictures" / "big.png", picture);
  FaultConfig faults;
  faults.bandwidthBytesPerSecond = 100000;
  faults.bandwidthPathPrefix = "/storage/pictures/";
  // Replaces the whole configuration directly, without the administrator route.
  server->SetFaults(faults);
  auto client = Client();
  auto start = std::chrono::steady_clock::now();
  auto slow = client->Get("/storage/pictures/big.png");
  ASSERT_TRUE(slow);
  // 40000 bytes at 100000 per second take 400 ms; the check allows 50 ms less for how the sending
  // is paced.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350)) << "40 kB at 100 kB/s";
  EXPECT_EQ(slow->body, picture);
  // The JSON key ends in bps, but the number is bytes per second, the same as in the field.
  EXPECT_EQ(server->Faults().ToJson()["bandwidth_bps"], 100000);

  start = std::chrono::steady_clock::now();
  ASSERT_TRUE(client->Get("/storage/lists/tales.json"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "outside the filter";
}

// Picks mails by the kind in their file name and returns the last one by name, so it relies on
// names that sort in the order of writing. Sorting is needed because a directory is listed in no
// fixed order. Without a match the result is null, and reading a string from it throws, which
// fails the test.
json LastMail(const fs::path& outbox, const std::string& kind) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(outbox)) {
    if (entry.path().filename().string().find(kind) != std::string::npos) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files.empty() ? json() : json::parse(*ReadFile(files.back()));
}

TEST_F(ServerTest, PasswordRecoveryWithThePinFromTheOutbox) {
  ASSERT_EQ(CreateUser("lost", "lost@example.ru"), 200);
  const auto oldToken = Login("lost")["access_token"].get<std::string>();
  auto client = Client();
  // Shows that the session works beforehand, so the 401 at the end can only come from the password
  // change.
  ASSERT_EQ(client->Get("/api/users/current", Bearer(oldToken))->status, 200);
  auto unknown = PostForm("/api/users/restore", "email=nobody@example.ru" + Credentials());
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  auto sent = PostForm("/api/users/restore", "email=lost@example.ru" + Credentials());
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 200);
  const auto pin = LastMail(server->OutboxDir(), "restore-pin")["pin"].get<std::string>();
  ASSERT_EQ(pin.size(), 6u);

  // A HEAD request has no body, so the address and the pin travel as headers.
  auto check = [&](const std::string& code) {
    auto headers = Basic();
    headers.emplace("email", "lost@example.ru");
    headers.emplace("pin", code);
    auto res = client->Head("/api/users/restore", headers);
    return res ? res->status : -1;
  };
  // A wrong pin is needed whatever was drawn: if the real one happens to be 000000, 111111 is
  // tried instead.
  EXPECT_EQ(check(pin == "000000" ? "111111" : "000000"), 403);
  // Neither the wrong guess before nor this check uses up the pin, as the change below still
  // succeeds with it.
  EXPECT_EQ(check(pin), 200);
  auto change = client->Put("/api/users/restore", Basic(),
                            json{{"email", "lost@example.ru"}, {"password", "brandnew"}, {"pin", pin}}.dump(), "");
  ASSERT_TRUE(change);
  EXPECT_EQ(change->status, 200);
  // The right pin now gives 404, where a wrong one gave 403 earlier: there is no longer a pin to
  // compare with.
  EXPECT_EQ(check(pin), 404) << "a pin works for one change only";
  EXPECT_FALSE(Login("lost").is_object());
  EXPECT_TRUE(Login("lost", "brandnew").is_object());
  EXPECT_EQ(client->Get("/api/users/current", Bearer(oldToken))->status, 401)
      << "old sessions end with the old password";
}

TEST_F(ServerTest, AProfileChangeThatFailsHalfwayIsUndoneAndLaterChangesStillWork) {
  ASSERT_EQ(CreateUser("halfway", "halfway@example.ru"), 200);
  const auto token = Login("halfway")["access_token"].get<std::string>();
  auto client = Client();
  // The confirmation mail of a new address cannot be written: the change fails inside its transaction.
  const auto outbox = server->OutboxDir();
  // A plain file takes the place of the folder, so writing a mail into it must fail.
  fs::remove_all(outbox);
  std::ofstream(outbox) << "not a folder";
  auto failed =
      client->Put("/api/users/current", Bearer(token), json{{"email", "new@example.ru"}, {"info", "a"}}.dump(), "");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);
  fs::remove(outbox);
  // The folder is put back so that only the first change meets the fault.
  fs::create_directories(outbox);

  // A transaction left open by the failure would make this change fail too. It sends no address,
  // so the address read below shows whether the first change was undone.
  auto next = client->Put("/api/users/current", Bearer(token), json{{"info", "b"}}.dump(), "");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 200) << next->body;
  const auto me = json::parse(client->Get("/api/users/current", Bearer(token))->body);
  EXPECT_EQ(me["Email"], "halfway@example.ru") << "the failed change is undone";
  // This shows that the second change was stored; it overwrites "a" either way, so the undo is
  // proved by the address alone.
  EXPECT_EQ(me["Info"], "b");
}

TEST_F(ServerTest, AdministratorCallsNeedTheAdministrator) {
  ASSERT_EQ(CreateUser("player", "player@example.ru"), 200);
  const auto user = Login("player")["access_token"].get<std::string>();
  const auto admin =
      Login(server->Info().adminUsername, server->Info().adminPassword)["access_token"].get<std::string>();
  auto client = Client();
  auto post = [&](const char* path, const std::string& token, const std::string& body) {
    return client->Post(path, Bearer(token), body, "application/x-www-form-urlencoded");
  };
  // The five calls separate the outcomes: a player's token 403, an empty token 401, a level that
  // is not a number 422, an unknown player 404, and a valid change 200.
  EXPECT_EQ(post("/api/admin/setlevel", user, "username=player&level=12")->status, 403);
  EXPECT_EQ(post("/api/admin/setlevel", "", "username=player&level=12")->status, 401);
  EXPECT_EQ(post("/api/admin/setlevel", admin, "username=player&level=abc")->status, 422);
  EXPECT_EQ(post("/api/admin/setlevel", admin, "username=nobody&level=12")->status, 404);
  auto set = post("/api/admin/setlevel", admin, "username=player&level=12");
  ASSERT_EQ(set->status, 200);
  EXPECT_EQ(json::parse(set->body)["Level"], 12);

  EXPECT_EQ(post("/api/admin/daily", admin, "username=player")->status, 200);
  EXPECT_EQ(post("/api/admin/daily", admin, "username=player")->status, 409) << "one bonus a day";
  // Lifts the block for the day, so the next bonus is granted although the clock has not moved.
  EXPECT_EQ(post("/api/admin/newdayly", admin, "username=player")->status, 200);
  EXPECT_EQ(post("/api/admin/daily", admin, "username=player")->status, 200);
  const auto me = json::parse(client->Get("/api/users/current", Bearer(user))->body);
  // Level 12 begins at 6600 points, and the two granted bonuses add 100 each, giving 6800. The
  // refused one adds nothing.
  EXPECT_EQ(me["Currencies"]["point"], json(6600 + 200));
  EXPECT_EQ(me["CurrenciesRegards"], 2);
  EXPECT_EQ(me["PrevLevelPoints"], 6600);

  EXPECT_EQ(post("/api/admin/ban", admin, "username=player&banned=1")->status, 200);
  EXPECT_EQ(json::parse(client->Get("/api/users/current", Bearer(user))->body)["LeaderboardPosition"], -1);
}

TEST_F(ServerTest, RequestLogRedactsSecrets) {
  // A password unlike the usual one makes the search in the log unambiguous.
  ASSERT_EQ(CreateUser("quiet", "quiet@example.ru", "hunter22"), 200);
  const auto token = Login("quiet", "hunter22");
  ASSERT_TRUE(token.is_object());
  // Sends the access token in a header, so that it too has had a chance to be logged.
  Client()->Get("/api/users/current", Bearer(token["access_token"]));
  const auto log = *ReadFile(dir / "requests.jsonl");
  // Proves that the log was written and covers the sign-in; on an empty log the searches below
  // would succeed without meaning anything.
  EXPECT_NE(log.find("\"/oauth/token\""), std::string::npos);
  for (const std::string& secret :
       {std::string("hunter22"), server->Info().clientSecret, token["access_token"].get<std::string>(),
        token["refresh_token"].get<std::string>()}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << "a secret reached the log";
  }
}

}  // namespace
}  // namespace devserver
