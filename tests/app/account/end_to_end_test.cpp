// The account against the reference server, in-process: registration, sign-in, restart,
// token expiry and refresh, refused refresh, password recovery.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/account/account.h"
#include "app/network/bearer_token.h"
#include "app/network/form_body.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "app/network/player_prefs_encrypter.h"
#include "app/network/universal_request.h"
#include "devserver/server.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/ui_views.h"
#include "runtime/config/config.h"
#include "runtime/web/web_transport.h"
#include "tests/support/world/test_world.h"

using namespace TesmarGroup::Network;
namespace fs = std::filesystem;

namespace {

// Holds what a form body would otherwise cut or decode: it must arrive as typed.
const std::string kFirstPassword = "se&cr=et%41+42";

// Runs the client code against a real server object over the web transport, all in one process.
// The server takes its time from now, so a test ages tokens by adding seconds to it instead of
// waiting.
class EndToEnd : public ::testing::Test {
 protected:
  EndToEnd() {
    _dir = tw.dataDir() / "server";
    devserver::ServerOptions options;
    options.dataDir = _dir;
    // A low count keeps the password work short, since the test registers and signs in several
    // times.
    options.passwordIterations = 1000;
    // The two lifetimes are far enough apart to expire separately: a jump of 120 seconds outlives
    // the access token but not the refresh token, and a further jump of 2000 outlives both.
    options.accessTokenSeconds = 60;
    options.refreshTokenSeconds = 600;
    options.faultSeed = 1;
    // The clock may be read from a server thread while the test moves the time forward, which is
    // why now is atomic.
    options.clock = [this] { return now.load(); };
    server = std::make_unique<devserver::Server>(options);
    server->Start();

    const fs::path configFile = _dir / "app.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadConfig opens the file. The client is thus configured from what the running server
    // reports about itself.
    std::ofstream(configFile) << server->AppConfig().dump();
    runtime::Config config = runtime::LoadConfig(configFile);
    NetworkConstant::Init(config);
    TesmarGroup::Utiles::PlayerPrefsEncrypter::Init(config);
    transport = std::make_unique<runtime::WebTransport>(runtime::WebTransportOptions{.caFile = config.ca_file});
    runtime::WebTransport::SetCurrent(transport.get());
    // Ties the transport to the world's frames, so requests make progress while Run and Await step
    // the world.
    tw.world().AddPump([this] { transport->Pump(); });
    tw.LoadEmptyScene("Boot");
    tw.SetOnline(true);
    EXPECT_TRUE(ui::PopupDatabase::LoadJson(
        R"({"popups": [{"name": "TextOkeyPopup", "labels": ["T", "M"], "showDuration": 0.01, "hideDuration": 0.01}]})"));
    TesmarGroup::Utiles::InternetConnection::Init();
    // The level is dropped; LogContains and the final secrecy check look at the text alone.
    engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
  }

  // Steps frames until the condition holds and returns whether it did, so callers assert on the
  // result; maxFrames bounds the wait.
  bool Run(const std::function<bool()>& done, int maxFrames = 4000) { return tw.StepUntilAnswered(done, maxFrames); }
  template <class T>
  T Await(engine::Task<T>& task) {
    return tw.Await(task);
  }
  Account* StartAccount() {
    Account* account = engine::GameObject::Create("Account")->AddComponent<Account>();
    tw.Step();
    return account;
  }
  void Stop(Account* account) {
    engine::Object::Destroy(account->gameObject());
    // The step lets the destruction take effect before a test creates the next Account.
    tw.Step();
  }
  bool LogContains(const std::string& needle) const {
    for (auto& l : log)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  std::string LoginBody(const std::string& user, const std::string& password) const {
    using TesmarGroup::Network::FormValue;
    // User name and password go through FormValue because the body is split at & and =. Sent raw,
    // the first test password would end after "se", and its plus sign would be read as a space.
    return "grant_type=password&username=" + FormValue(user) + "&password=" + FormValue(password) +
           "&client_id=" + NetworkConstant::CLIENT_ID + "&client_secret=" + NetworkConstant::CLIENT_SECRET;
  }
  std::string OutboxPin() const {
    // Directory order is unspecified and the first match wins, so this relies on a single
    // restore-pin entry in the outbox. With no match the result is an empty string, which the
    // caller's length check rejects.
    for (auto& entry : fs::directory_iterator(server->OutboxDir())) {
      if (entry.path().string().find("restore-pin") == std::string::npos) continue;
      std::ifstream in(entry.path());
      return nlohmann::json::parse(in).value("pin", "");
    }
    return "";
  }
  size_t RequestLogCount(const std::string& needle) const {
    // The file is reopened on each call, so the count can be polled from a Run condition. If the
    // file cannot be opened, the loop ends at once and the count is 0.
    std::ifstream in(_dir / "requests.jsonl");
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find(needle) != std::string::npos) ++n;
    return n;
  }

  // Declared before the server because the server's clock callback reads it; members are destroyed
  // in reverse order, so it is still there when the server goes.
  std::atomic<std::int64_t> now{1'800'000'000};
  std::vector<std::string> log;  // outlives the engine whose listener writes it
  testkit::TestWorld tw{1.0 / 60.0};
  std::unique_ptr<devserver::Server> server;
  std::unique_ptr<runtime::WebTransport> transport;

 private:
  fs::path _dir;
};

// One long test on purpose of state: each stage starts from the user, tokens, stored settings and
// clock the previous stage left, so stages cannot be reordered or run alone.
TEST_F(EndToEnd, AccountLifecycleAgainstTheReferenceServer) {
  Account* account = StartAccount();
  ASSERT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
  // Set before the sign-in, so that there is a device token to send once the account is
  // authorized.
  account->SetFirebaseToken("device-token-e2e");

  // Register, then sign in as the registration screen does.
  auto created = account->CreateUser("tester1", "tester1@example.ru", kFirstPassword);
  ASSERT_EQ(Await(created), 200);
  EXPECT_EQ(account->GetUserInformation()->Username(), "tester1");
  auto again = account->CreateUser("tester1", "other@example.ru", kFirstPassword);
  // A user name already taken is reported as 1 and not as an HTTP status, even though the email
  // differs.
  EXPECT_EQ(Await(again), 1);

  auto login = account->LoginUser(LoginBody("tester1", kFirstPassword));
  ASSERT_EQ(Await(login), 200);
  // A 200 from LoginUser does not by itself prove that the status has changed, so frames are
  // stepped until it has.
  ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::Authorize; }));
  EXPECT_EQ(account->GetUserInformation()->Email(), "tester1@example.ru");
  ASSERT_TRUE(Run([&] { return LogContains("Firebase token update success"); }));
  // Exactly one device request here is the baseline for the restart below, where a count of 2
  // proves a new registration.
  EXPECT_EQ(RequestLogCount("/api/devices/"), 1u);
  // The stored records are cipher text, readable with the salts.
  const std::string storedProfile = engine::PlayerPrefs::GetString("UserInformation");
  EXPECT_EQ(storedProfile.find("tester1"), std::string::npos);
  EXPECT_NE(TesmarGroup::Utiles::PlayerPrefsEncrypter::GetString("UserInformation",
                                                                 TesmarGroup::Utiles::PlayerPrefsEncrypter::saltValue)
                .find("\"Username\":\"tester1\""),
            std::string::npos);
  ASSERT_TRUE(BearerToken::GetBearerTokenFromCache("tester1").has_value());
  const std::string firstAccess = account->GetBearerToken()->Access_token();

  // A restart restores the account from the stored settings and registers the device again.
  Stop(account);
  account = StartAccount();
  ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::Authorize; }));
  EXPECT_EQ(account->GetUserInformation()->Username(), "tester1");
  ASSERT_TRUE(Run([&] { return RequestLogCount("/api/devices/") == 2; }));

  // The access token expires: the fetch is refused, refreshed and repeated.
  now += 120;
  // Empties the log so that messages from the earlier sign-in cannot satisfy the waits below.
  log.clear();
  account->UpdateInformation();
  ASSERT_TRUE(Run([&] { return LogContains("Update account information"); }));
  EXPECT_TRUE(LogContains("Refresh token success"));
  EXPECT_NE(account->GetBearerToken()->Access_token(), firstAccess);
  // The refreshed token must be in the stored settings as well as in memory; otherwise a restart
  // would load the expired one.
  EXPECT_EQ(BearerToken::GetBearerTokenFromCache("tester1")->Access_token(), account->GetBearerToken()->Access_token());
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::Authorize);

  // Both tokens expire: the refused refresh signs out and wipes the stored settings.
  engine::PlayerPrefs::SetInt("SomeMissionStage", 2);
  // The refresh took place at 120 seconds, so even a refresh token issued then ended at 720. The
  // clock now stands at 2120.
  now += 2000;
  account->UpdateInformation();
  ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::NonAuthorize; }));
  // This key has nothing to do with the account, so its absence shows that the wipe covers more
  // than the account's own records.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("SomeMissionStage"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("UserInformation"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(BearerToken::Key));
  EXPECT_EQ(account->GetBearerToken(), nullptr);

  // Password recovery with the pin from the outbox, then a sign-in with the new password.
  auto require = UniversalRequest::PostRequest(NetworkConstant::ENDPOINT_RESTORE_USER,
                                               "email=tester1@example.ru&client_id=" + NetworkConstant::CLIENT_ID +
                                                   "&client_secret=" + NetworkConstant::CLIENT_SECRET);
  ASSERT_EQ(Await(require).second, 200);
  const std::string pin = OutboxPin();
  // Also catches the empty string OutboxPin returns when it finds nothing.
  ASSERT_EQ(pin.size(), 6u);
  auto check = UniversalRequest::HeadWebRequest(NetworkConstant::ENDPOINT_RESTORE_USER,
                                                {{"email", "tester1@example.ru"}, {"pin", pin}});
  // Checking the pin must not use it up, because the same pin is sent again with the new password.
  ASSERT_EQ(Await(check).second, 200);
  UserDataUpdate change("tester1@example.ru", "newsecret7", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        pin);
  // With true, unset fields are left out instead of being written as null, so the body carries
  // just email, password and pin.
  auto set = UniversalRequest::PutWebRequest(NetworkConstant::ENDPOINT_RESTORE_USER, change.ToJson(true));
  ASSERT_EQ(Await(set).second, 200);
  auto oldPassword = account->LoginUser(LoginBody("tester1", kFirstPassword));
  // The old password must stop working, and its refusal must not keep the following sign-in from
  // succeeding.
  EXPECT_NE(Await(oldPassword), 200);
  auto newPassword = account->LoginUser(LoginBody("tester1", "newsecret7"));
  ASSERT_EQ(Await(newPassword), 200);
  ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::Authorize; }));

  // No secret reached the log.
  for (const std::string& line : log) {
    // The log was last cleared before the password recovery began, so it still covers every use of
    // the new password and the pin.
    EXPECT_EQ(line.find("newsecret7"), std::string::npos) << line;
    EXPECT_EQ(line.find(pin), std::string::npos) << line;
  }
}

}  // namespace
