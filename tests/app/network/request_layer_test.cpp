/*
 * The request layer is run end to end against the local HTTPS server: form bodies, Authorization
 * headers, the retry after a 401, JSON answers, time-outs and what reaches the log. A test scripts
 * the answers, steps frames until the task ends, then compares the requests recorded by the server
 * with the expected ones. Two senders are covered: UniversalRequest, which uses the engine's
 * transport, and HttpRequests, which has a client of its own. Where they differ, the tests state
 * both results.
 */
#include <gtest/gtest.h>

#include "app/network/engine_requests.h"
#include "app/network/error_json.h"
#include "app/network/form_body.h"
#include "app/network/http_requests.h"
#include "app/network/universal_request.h"
#include "app/network/update_networ_constant.h"
#include "platform/crypto.h"
#include "runtime/config/config.h"
#include "tests/app/network/net_test_kit.h"

using namespace TesmarGroup::Network;
using nettest::DecodeForm;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// Basic authorization is the Base64 form of "id:secret". It is built from the kit's constants and
// not from NetworkConstant, so a wrong value there shows up as a mismatch.
std::string ExpectedBasic() {
  return "Basic " +
         crypto::Base64Encode(crypto::AsBytes(std::string(nettest::kClientId) + ":" + nettest::kClientSecret));
}

class RequestLayerTest : public nettest::NetFixture {};

TEST_F(RequestLayerTest, FormBodiesSplitIntoFieldsAndInsertedValuesArriveAsTyped) {
  server.Route("POST", "/form", {.status = 200, .body = "ok"});
  // These characters have a meaning in a form body: "&" and "=" separate, "%" starts an escape and
  // "+" stands for a space. Decoded once too often, "%41" would arrive as "A".
  const std::string tricky = "p&ss=w0rd%41 +?";
  struct Case {
    std::string body;
    Fields expected;
  } cases[] = {
      {"a=1&b=2=3", {{"a", "1"}, {"b", "2"}}},
      {"username=" + FormValue("ivan&co") + "&password=" + FormValue(tricky),
       {{"username", "ivan&co"}, {"password", tricky}}},
      {"empty=", {{"empty", ""}}},
  };
  // The first body fixes how a piece with two "=" is read: "b=2=3" arrives as b with the value
  // "2", and the rest is dropped. HttpRequests sends the same body unchanged.
  for (auto& c : cases) {
    auto task = UniversalRequest::PostWebRequest("/form", c.body);
    auto [text, code] = Await(task);
    EXPECT_EQ(code, 200);
    EXPECT_EQ(text, "ok");
    auto sent = server.Requests().back();
    EXPECT_EQ(DecodeForm(sent.body), c.expected) << c.body;
    EXPECT_EQ(sent.Header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
  }

  // A piece without "=" fails before anything is sent.
  const size_t before = server.RequestCount();
  auto bad = UniversalRequest::PostWebRequest("/form", "abc");
  // Started and stepped by hand so that the fault stays in the task and can be examined before
  // Result throws it.
  bad.Start();
  Run([&] { return bad.IsDone(); });
  ASSERT_TRUE(bad.IsFaulted());
  EXPECT_THROW(bad.Result(), std::invalid_argument);
  EXPECT_EQ(server.RequestCount(), before);
}

// POST carries the bearer token only when the status is Authorize and a token record exists, and
// otherwise has no Authorization at all. PUT follows the same condition but falls back to Basic.
// The Basic GET, the HEAD and the admin POST do not depend on the account.
TEST_F(RequestLayerTest, AuthorizationAndAcceptInEveryAccountState) {
  server.SetHandler(
      [](const testkit::RecordedRequest&) { return testkit::ScriptedResponse{.status = 200, .body = "{}"}; });
  const std::string bearer = "Bearer old-access-token-1";
  struct Case {
    const char* name;
    bool installed;
    AccountStatus status;
    bool token;
    std::string post, put;  // expected Authorization ("" = none)
  } cases[] = {
      {"no account", false, AccountStatus::None, false, "", ExpectedBasic()},
      {"None", true, AccountStatus::None, false, "", ExpectedBasic()},
      {"NonAuthorize with old token", true, AccountStatus::NonAuthorize, true, "", ExpectedBasic()},
      {"Authorize", true, AccountStatus::Authorize, true, bearer, bearer},
      {"Authorize without token", true, AccountStatus::Authorize, false, "", ExpectedBasic()},
      {"NonConfirmedAuthorize", true, AccountStatus::NonConfirmedAuthorize, true, "", ExpectedBasic()},
      {"Onboarding", true, AccountStatus::Onboarding, false, "", ExpectedBasic()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the token and status of the previous case; a token left behind would turn "Authorize
    // without token" into a different case.
    account = {};
    if (c.token)
      account.SignIn(c.status);
    else
      account.status = c.status;
    AccountLocator::Set(c.installed ? &account : nullptr);

    auto post = UniversalRequest::PostWebRequest("/p", "a=1");
    Await(post);
    auto put = UniversalRequest::PutWebRequest("/u", "{\"x\":1}");
    Await(put);
    auto basic = UniversalRequest::GetWebRequestBasicAuth("/s");
    Await(basic);
    auto head = UniversalRequest::HeadWebRequest("/h", {});
    Await(head);
    auto admin = UniversalRequest::PostAdminWebRequest("/a", "username=x", "admin-token-123");
    Await(admin);
    auto get = UniversalRequest::GetWebRequest("/g");
    // This request faults when there is no token record, so it is stepped by hand and its outcome
    // is read from the task.
    get.Start();
    Run([&] { return get.IsDone(); });

    auto r = server.Requests();
    const size_t n = r.size();
    // Without a token the bearer GET faults before it sends anything, so the case adds five
    // requests instead of six. Counting from the end makes up for that: in a first case with n = 5
    // and getCount = 0 the POST is r[0], and with n = 6 and getCount = 1 it is r[0] as well.
    const size_t getCount = c.token ? 1 : 0;
    const auto& rp = r[n - 5 - getCount];
    const auto& ru = r[n - 4 - getCount];
    const auto& rb = r[n - 3 - getCount];
    const auto& rh = r[n - 2 - getCount];
    const auto& ra = r[n - 1 - getCount];
    EXPECT_EQ(rp.Header("Authorization").value_or(""), c.post);
    EXPECT_EQ(ru.Header("Authorization").value_or(""), c.put);
    // The JSON body of a PUT goes out as given and without a Content-Type, unlike the form POST.
    EXPECT_FALSE(ru.Header("Content-Type").has_value());
    EXPECT_EQ(ru.body, "{\"x\":1}");
    EXPECT_EQ(rb.Header("Authorization").value_or(""), ExpectedBasic());
    EXPECT_EQ(rh.method, "HEAD");
    EXPECT_EQ(rh.Header("Authorization").value_or(""), ExpectedBasic());
    EXPECT_EQ(ra.Header("Authorization").value_or(""), "Bearer admin-token-123");
    EXPECT_EQ(ra.body, "username=x");
    for (auto* req : {&rp, &ru, &rb, &rh, &ra}) EXPECT_EQ(req->Header("Accept").value_or(""), "application/json");
    if (c.token) {
      // The bearer GET reads the token record whatever the status.
      EXPECT_EQ(r.back().Header("Authorization").value_or(""), bearer);
      EXPECT_EQ(r.back().Header("Accept").value_or(""), "application/json");
      EXPECT_FALSE(get.IsFaulted());
    } else {
      EXPECT_TRUE(get.IsFaulted()) << "a bearer GET without a token record fails";
    }
  }
}

// The second answer decides the final status. A 401 with an empty body moves the account to
// NonAuthorize, while a 401 with a body leaves it at Authorize and passes the code on. Each case
// makes one refresh and two requests, so a second 401 does not start another round.
TEST_F(RequestLayerTest, A401IsRetriedOnceWithTheRefreshedToken) {
  account.SignIn(AccountStatus::Authorize);
  struct Case {
    const char* name;
    std::vector<testkit::ScriptedResponse> answers;
    int64_t code;
    AccountStatus after;
  } cases[] = {
      {"refresh helps", {{.status = 401, .body = ""}, {.status = 200, .body = "done"}}, 200, AccountStatus::Authorize},
      {"401 again, empty",
       {{.status = 401, .body = ""}, {.status = 401, .body = ""}},
       401,
       AccountStatus::NonAuthorize},
      {"401 again, with a body",
       {{.status = 401, .body = ""}, {.status = 401, .body = "{\"e\":1}"}},
       401,
       AccountStatus::Authorize},
  };
  for (bool put : {false, true}) {
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (put ? " PUT" : " POST"));
      // The previous pass ended with the refreshed token and perhaps NonAuthorize, so both are put
      // back before the next one.
      account.SignIn(AccountStatus::Authorize);
      account.refreshes = 0;
      // The handler stays installed in the server after this pass ends, so it shares ownership of
      // the answers and of the position in them.
      auto answers = std::make_shared<std::vector<testkit::ScriptedResponse>>(c.answers);
      auto next = std::make_shared<size_t>(0);
      server.SetHandler([answers, next](const testkit::RecordedRequest&) {
        // The last answer repeats once the list is used up: with two answers the index runs 0, 1,
        // 1. A surplus request therefore still gets an answer and is caught by the count below.
        return (*answers)[std::min((*next)++, answers->size() - 1)];
      });
      // The server keeps the requests of earlier passes, so this pass's two are found at before
      // and before + 1.
      const size_t before = server.RequestCount();
      auto task = put ? UniversalRequest::PutRequest("/r", "{}") : UniversalRequest::PostRequest("/r", "a=1");
      auto [text, code] = Await(task);
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(account.refreshes, 1);
      EXPECT_EQ(account.status, c.after);
      auto r = server.Requests();
      ASSERT_EQ(r.size(), before + 2);
      EXPECT_EQ(r[before].Header("Authorization").value_or(""), "Bearer old-access-token-1");
      EXPECT_EQ(r[before + 1].Header("Authorization").value_or(""), "Bearer fresh-access-token-2");
    }
  }
}

struct Profile {
  std::string name;
  int level = 0;
};
// Argument lookup on json::For<Profile> also searches the namespace of Profile, so a template
// defined elsewhere can find this function as long as it stands beside the type.
constexpr auto JsonMembers(json::For<Profile>) {
  return std::tuple{json::Member("name", &Profile::name), json::Member("level", &Profile::level)};
}

TEST_F(RequestLayerTest, GetInformationFromWebParsesOrGivesNull) {
  account.SignIn(AccountStatus::Authorize);
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool parsed;
  } cases[] = {
      {"object", 200, R"({"NAME":"Оля","level":3})", true},
      {"array for an object", 200, "[]", false},
      {"not JSON", 200, "<html>", false},
      {"empty", 200, "", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the route again replaces the answer for the same path, so each case sees its own
    // body.
    server.Route("GET", "/api/users/current", {.status = c.status, .body = c.body});
    auto task = UniversalRequest::GetInformationFromWeb<Profile>("/api/users/current");
    auto result = Await(task);
    EXPECT_EQ(result.has_value(), c.parsed);
    // The body spells the key "NAME" while the member is registered as "name", so the match also
    // shows that letter case in keys is ignored.
    if (c.parsed) {
      EXPECT_EQ(result->name, "Оля");
      EXPECT_EQ(result->level, 3);
    }
  }
  // 401 twice with an empty body: one refresh, then signed out of the authorised state.
  server.Route("GET", "/api/users/current", {.status = 401, .body = ""});
  auto task = UniversalRequest::GetInformationFromWeb<Profile>("/api/users/current");
  EXPECT_FALSE(Await(task).has_value());
  // The counter is never reset in this test. It is 1 because the cases above answered 200 and
  // needed no refresh.
  EXPECT_EQ(account.refreshes, 1);
  EXPECT_EQ(account.status, AccountStatus::NonAuthorize);
}

// The rows become request headers, and both names and values are cleaned. "пин12?34" loses three
// Cyrillic letters and the question mark and leaves "1234"; "Xнет-Name" leaves "X-Name".
TEST_F(RequestLayerTest, HeadRowsAreCleanedOfNonAsciiAndQuestionMarks) {
  server.Route("HEAD", "/api/users/restore", {.status = 200});
  auto task = UniversalRequest::HeadWebRequest("/api/users/restore",
                                               {{"email", "ivan@example.ru"}, {"pin", "пин12?34"}, {"Xнет-Name", "v"}});
  auto [text, code] = Await(task);
  EXPECT_EQ(code, 200);
  EXPECT_EQ(text, "");
  auto r = server.Requests().back();
  EXPECT_EQ(r.Header("email").value_or(""), "ivan@example.ru");
  EXPECT_EQ(r.Header("pin").value_or(""), "1234");
  EXPECT_EQ(r.Header("X-Name").value_or(""), "v");
  // The entry is one text with a line break inside, and an empty answer is logged as a fixed word
  // in place of the body.
  EXPECT_TRUE(LogContains("request /api/users/restore done with code 200\ndownloadHandlerEmpty"));
}

TEST_F(RequestLayerTest, EngineRequestsTimeOutIncludingTheBearerGet) {
  // One second instead of ten keeps the test short; the rule is the same.
  NetworkConstant::RESPONSE_TIME = 1000;
  account.SignIn(AccountStatus::Authorize);
  server.Route("GET", "/slow", {.neverAnswer = true});
  server.Route("POST", "/slow", {.neverAnswer = true});
  auto get = UniversalRequest::GetWebRequest("/slow");
  auto post = UniversalRequest::PostWebRequest("/slow", "a=1");
  get.Start();
  post.Start();
  const auto start = std::chrono::steady_clock::now();
  // The sleep lets real time pass between frames, since the server and the clock checked below run
  // in real time. The loop is bounded at 20000 steps so that a request without a time-out fails
  // the test and does not hang it.
  for (int i = 0; i < 20000 && !(get.IsDone() && post.IsDone()); ++i) {
    tw.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(get.IsDone() && post.IsDone());
  // Both requests wait side by side on a one second limit. Eight seconds leave room for a slow
  // machine yet stay below the fixture's ten, so a request that kept the old limit would be
  // noticed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  // Code 0 means that no HTTP answer came. The task still finishes with a result and does not
  // fault.
  EXPECT_EQ(get.Result().second, 0);
  EXPECT_EQ(post.Result().second, 0);
  server.Stop();
}

TEST_F(RequestLayerTest, HttpClientTransportSendsBodiesUnchangedAndMapsTimeOutTo408) {
  // This client does not go through the fixture's transport, so it needs the server's certificate
  // file itself.
  HttpRequests http({.caFile = server.caFile(), .threads = 2});
  server.Route("POST", "/form", {.status = 422, .body = R"({"message":"bad","errors":{"Username":["taken"]}})"});
  auto post = http.PostWebRequest("/form", "a=1&b=2=3");
  auto [text, code] = Await(post);
  EXPECT_EQ(code, 422);
  // The error answer is read into optionals: "Username" fills username with its list of messages,
  // and the absent email stays empty, which is different from an empty list.
  auto parsed = json::Deserialize<ErrorJSON>(text);
  ASSERT_TRUE(parsed);
  ASSERT_TRUE(parsed->errors && parsed->errors->username);
  EXPECT_EQ(parsed->errors->username->front(), "taken");
  EXPECT_FALSE(parsed->errors->email.has_value());
  auto r = server.Requests().back();
  EXPECT_EQ(r.body, "a=1&b=2=3");
  EXPECT_EQ(r.Header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.Header("Accept").value_or(""), "application/json");
  EXPECT_FALSE(r.Header("Authorization").has_value());

  auto put = http.PutWebRequest("/form2", " ");
  Await(put);
  EXPECT_EQ(server.Requests().back().Header("Authorization").value_or(""), ExpectedBasic());

  // Lowered only after the earlier requests, so that those keep the ten second limit.
  NetworkConstant::RESPONSE_TIME = 300;
  server.Route("POST", "/slow", {.neverAnswer = true});
  auto slow = http.PostWebRequest("/slow", "a=1");
  // The route never answers, so the 408 is made on the client side; the engine's transport reports
  // 0 for the same event. The frame limit is raised from the default 3000 so that the wait is not
  // cut short.
  EXPECT_EQ(Await(slow, 20000).second, 408);
  server.Stop();
}

// A value can be missing in two ways here: the host field exists but is empty, and no field is
// assigned for the secret. In both cases the old constant stays, while the filled id field is
// taken over.
TEST_F(RequestLayerTest, UpdateNetworConstantKeepsValuesOfEmptyInputs) {
  auto* go = engine::GameObject::Create("Settings");
  auto* updater = go->AddComponent<UpdateNetworConstant>();
  auto* host = go->AddComponent<engine::InputField>();
  auto* id = go->AddComponent<engine::InputField>();
  updater->baseUrl = host;
  updater->clientID = id;
  const std::string oldHost = NetworkConstant::DOMEN;
  // Sets the text without raising the change event, so the new constant can only come from the
  // UpdateConstant call.
  id->SetTextWithoutNotify("other_client");
  updater->UpdateConstant();
  EXPECT_EQ(NetworkConstant::DOMEN, oldHost);
  EXPECT_EQ(NetworkConstant::CLIENT_ID, "other_client");
  EXPECT_EQ(NetworkConstant::CLIENT_SECRET, nettest::kClientSecret);
  host->SetTextWithoutNotify("api.example.test");
  updater->UpdateConstant();
  EXPECT_EQ(NetworkConstant::BASE_URL(), "https://api.example.test");
  engine::Object::Destroy(go);
}

TEST_F(RequestLayerTest, NoSecretReachesTheLogOfARun) {
  // Contains "&" and "=", so its form-encoded text differs from the plain one and both have to be
  // searched for in the log.
  const std::string password = "Sup3r&Secret=Pass";
  server.Route(
      "POST", "/oauth/token",
      {.status = 200,
       .body =
           R"({"access_token":"AT-0123456789abcdef","token_type":"bearer","expires_in":3600,"refresh_token":"RT-fedcba9876543210"})"});
  // The answer repeats the password, so the test covers logged answers as well as logged request
  // bodies.
  server.Route("PUT", "/api/users/restore", {.status = 200, .body = "{\"password\":\"" + password + "\"}"});
  const std::string grant = "grant_type=password&client_id=" + FormValue(NetworkConstant::CLIENT_ID) +
                            "&client_secret=" + FormValue(NetworkConstant::CLIENT_SECRET) +
                            "&username=" + FormValue("ivan") + "&password=" + FormValue(password);
  auto post = UniversalRequest::PostWebRequest("/oauth/token", grant);
  auto [text, code] = Await(post);
  ASSERT_EQ(code, 200);
  auto token = json::Deserialize<BearerToken>(text);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->Refresh_token(), "RT-fedcba9876543210");
  account.status = AccountStatus::Authorize;
  // The token from the answer goes into the account so that the next PUT sends it as its bearer
  // header, one more place from which it could reach the log.
  account.token = *token;
  auto put = UniversalRequest::PutWebRequest("/api/users/restore", "{\"password\":\"" + password + "\"}");
  Await(put);
  HttpRequests http({.caFile = server.caFile()});
  auto httpPost = http.PostWebRequest("/oauth/token", grant);
  Await(httpPost);
  Run([] { return false; }, 3);  // the client transport's log line arrives through the main-thread queue

  // The search below would pass on an empty log, so these two checks first make sure that the
  // requests were logged at all.
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(LogContains("Endpoint: "));
  for (const std::string& secret : {std::string(nettest::kClientSecret), password, FormValue(password),
                                    std::string("AT-0123456789abcdef"), std::string("RT-fedcba9876543210")}) {
    for (auto& line : log) EXPECT_EQ(line.find(secret), std::string::npos) << "secret in: " << line;
  }
}

}  // namespace

namespace {

TEST_F(RequestLayerTest, ConfiguredSecretsAreRegisteredWithTheLog) {
  runtime::Config config;
  config.api_host = "api.example.test:8443";
  config.content_base_url = "https://storage.example.test/";
  config.client_secret = "A1q9C8e3N2s5Z7m2D2h7G2w0N8a7R3t0H6y2U4y1L";
  // Init takes over the configured values and registers the secret with the log, so it has to run
  // before the line below is logged.
  NetworkConstant::Init(config);
  EXPECT_EQ(NetworkConstant::BASE_URL(), "https://api.example.test:8443");
  // The configured base ends in "/", and the joined address still has a single slash at that
  // place.
  EXPECT_EQ(NetworkConstant::ASSETBUNDLE_URL(), "https://storage.example.test/vessa/MobileApp/Bundles/");
  // The config above sets no client id, and the id stays the one that was in use before Init.
  EXPECT_EQ(NetworkConstant::CLIENT_ID, "qpulbr_dcczbk");
  // The secret is logged on purpose; the listener must receive the line with the secret taken out.
  engine::Debug::Log("client " + NetworkConstant::CLIENT_SECRET + " in a line");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().find(config.client_secret), std::string::npos) << log.back();
}

}  // namespace
