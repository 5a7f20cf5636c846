// The push controller and the administrator panel against the reference server, in-process:
// the device's push token registered once the user is signed in, and the panel's buttons
// changing the user's server-side state, seen through the account's next profile.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "app/account/account.h"
#include "app/account/admin_panel.h"
#include "app/engagement/firebase_notification_controller.h"
#include "app/network/form_body.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "app/network/player_prefs_encrypter.h"
#include "devserver/server.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "platform/ui_views.h"
#include "runtime/config/config.h"
#include "runtime/web/web_transport.h"
#include "tests/app/engagement/engagement_kit.h"

using TesmarGroup::FirebaseServices::FirebaseNotificationController;
using TesmarGroup::Network::Account;
using TesmarGroup::Network::FormValue;
using TesmarGroup::Network::NetworkConstant;
namespace fs = std::filesystem;

namespace {

// Templates for the popups this test can meet. The hundredth-of-a-second animations keep the frame
// count low, and "labels" sets how many texts a popup takes, as in "LevelUp|7".
constexpr const char* kPopups = R"({"popups": [
  {"name": "TextOkeyPopup", "labels": ["T", "M"], "showDuration": 0.01, "hideDuration": 0.01},
  {"name": "LevelUp", "labels": ["M"], "showDuration": 0.01, "hideDuration": 0.01},
  {"name": "BanAccount", "labels": [], "showDuration": 0.01, "hideDuration": 0.01}
]})";

// The random suffix keeps runs at the same time out of each other's data. The caller owns the
// folder and has to delete it.
fs::path TempFolder() {
  std::random_device rd;
  auto p = fs::temp_directory_path() / ("companion-refserver-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

class ReferenceServerTest : public engagementtest::DevicesFixture {
 protected:
  // The client is set up from the server's own AppConfig, written to a file and loaded back, so
  // the usual config loading is exercised too. The Init calls take the loaded config and must
  // therefore follow it, and they come before any component is created.
  ReferenceServerTest() : _folder(TempFolder()) {
    devserver::ServerOptions options;
    options.dataDir = _folder / "server";
    options.passwordIterations = 1000;
    server = std::make_unique<devserver::Server>(options);
    server->Start();

    const fs::path configFile = _folder / "app.json";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before LoadConfig opens it.
    std::ofstream(configFile) << server->AppConfig().dump();
    config = runtime::LoadConfig(configFile);
    runtime::RegisterConfigSecrets(config);
    NetworkConstant::Init(config);
    TesmarGroup::Utiles::PlayerPrefsEncrypter::Init(config);
    AdminPanel::Init(config);

    _transport = std::make_unique<runtime::WebTransport>(runtime::WebTransportOptions{.caFile = config.ca_file});
    // Passes a plain pointer; the fixture remains the owner and has to outlive its use.
    runtime::WebTransport::SetCurrent(_transport.get());
    // Ties the transport to the test's frames: answers are handed over while frames run, which is
    // why the test waits with Run and not by sleeping.
    tw.world().AddPump([this] { _transport->Pump(); });
    tw.SetOnline(true);
    TesmarGroup::Utiles::InternetConnection::Init();
    EXPECT_TRUE(ui::PopupDatabase::LoadJson(kPopups));
    ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      // Other kinds of notification are dropped, so a popup is recorded once, when shown, as its
      // name and texts joined by "|".
      if (n.kind != ui::kShow) return;
      std::string line = n.name;
      for (auto& t : n.texts) line += "|" + t;
      popups.push_back(line);
    });
  }

  // The order matters. Objects go first, while the server and transport they may still use exist,
  // and Settle lets their destruction finish. Then the server stops, and only then is its data
  // folder removed.
  ~ReferenceServerTest() override {
    // A test that stopped early leaves some of these null.
    for (auto* o : {panelObject, pushObject, accountObject})
      if (o) engine::Object::Destroy(o);
    Settle();
    server.reset();
    std::error_code ec;
    // The error_code form does not throw on a file system error, which matters in a destructor.
    fs::remove_all(_folder, ec);
  }

  // Frames with a little real time each so that the server's answers arrive; bounded.
  bool Run(const std::function<bool()>& done, int maxFrames = 4000) { return tw.StepUntilAnswered(done, maxFrames); }

  template <class T>
  T Await(engine::Task<T>& task) {
    return tw.Await(task);
  }

  // The server's own record of what it answered on `path`.
  std::vector<int> StatusesOf(const std::string& method, const std::string& path) const {
    std::vector<int> out;
    // If the file does not exist yet, the loop reads nothing and the list is empty, the same as
    // for a path not yet requested.
    std::ifstream in(_folder / "server" / "requests.jsonl");
    for (std::string line; std::getline(in, line);) {
      // Parsing without exceptions turns a broken line, such as one still being written, into a
      // discarded value. That is not an object, so the next line skips it.
      auto entry = nlohmann::json::parse(line, nullptr, false);
      if (entry.is_object() && entry.value("method", "") == method && entry.value("path", "") == path)
        out.push_back(entry.value("status", 0));
    }
    return out;
  }

  // Runs until the account has fetched a profile after `press` and returns it.
  const TesmarGroup::Network::UserInformation& PressAndFetch(const std::function<void()>& press,
                                                             const std::string& outcome) {
    // Emptied before the press, so that neither message can come from an earlier one.
    log.Clear();
    press();
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(Run([&] { return log.Contains(outcome); })) << outcome;
    EXPECT_TRUE(Run([&] { return log.Contains("Update account information"); }));
    return *account->GetUserInformation();
  }

  std::unique_ptr<devserver::Server> server;
  runtime::Config config;
  Account* account = nullptr;
  AdminPanel* panel = nullptr;
  engine::GameObject* accountObject = nullptr;
  engine::GameObject* pushObject = nullptr;
  engine::GameObject* panelObject = nullptr;
  std::vector<std::string> popups;

 private:
  fs::path _folder;
  std::unique_ptr<runtime::WebTransport> _transport;
};

TEST_F(ReferenceServerTest, PushTokenRegisteredAfterSignInAndAdminButtonsChangeTheProfile) {
  accountObject = engine::GameObject::Create("Account");
  account = accountObject->AddComponent<Account>();
  pushObject = engine::GameObject::Create("Push");
  pushObject->AddComponent<FirebaseNotificationController>();
  Settle();
  // The push token arrives some frames after the controller starts.
  ASSERT_TRUE(Run([&] { return !account->GetFirebaseToken().empty(); }));
  EXPECT_EQ(account->GetFirebaseToken(), pushService.token());
  // The account already holds the push token here, and still nothing may have been sent.
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
  EXPECT_TRUE(StatusesOf("POST", "/api/devices/").empty()) << "not registered before a sign-in";

  auto create = account->CreateUser("ivan_push", "ivan.push@example.org", "Passw0rd-1");
  ASSERT_EQ(Await(create), 200);
  auto login = account->LoginUser("grant_type=password&username=ivan_push&password=" + FormValue("Passw0rd-1") +
                                  "&client_id=" + FormValue(config.client_id) +
                                  "&client_secret=" + FormValue(config.client_secret));
  ASSERT_EQ(Await(login), 200);
  // Nothing in the test asks for the registration: the sign-in alone sets it off.
  ASSERT_TRUE(Run([&] { return log.Contains("Firebase token update success"); }));
  EXPECT_EQ(account->GetAccountStatus(), AccountStatus::Authorize);
  // Exactly one entry, so the token was registered once and accepted.
  EXPECT_EQ(StatusesOf("POST", "/api/devices/"), (std::vector<int>{200}));
  // Plain copies, taken before the panel changes the server's state.
  const int startLevel = account->GetUserInformation()->Level();
  const int startPoints = account->GetUserInformation()->Currencies().point;

  panelObject = engine::GameObject::Create("Admin");
  auto* input = panelObject->AddComponent<engine::InputField>();
  panel = panelObject->AddComponent<AdminPanel>();
  panel->lvlInput = input;
  ASSERT_TRUE(Run([&] { return panel->loginFinished(); }));
  ASSERT_FALSE(panel->bearerToken()->Access_token().empty()) << "the configured administrator signs in";
  EXPECT_FALSE(log.Contains("Login Admin Failed"));

  input->SetTextWithoutNotify("7");
  const auto& afterLevel = PressAndFetch([&] { panel->SetLevel(); }, "Update level success");
  EXPECT_EQ(afterLevel.Level(), 7);
  // Makes sure that 7 really is a rise for a new user; the LevelUp popup below depends on it.
  EXPECT_GT(7, startLevel);
  EXPECT_NE(std::find(popups.begin(), popups.end(), "LevelUp|7"), popups.end());

  // Copied to an int because afterLevel refers to the account's own record, which later fetches
  // may change or replace.
  const int pointsAtLevel = afterLevel.Currencies().point;
  // Setting the level also changes the points, so the bonuses below are measured from here and not
  // from startPoints.
  EXPECT_NE(pointsAtLevel, startPoints);
  EXPECT_EQ(PressAndFetch([&] { panel->SetBonus(); }, "Bonus update success").Currencies().point, pointsAtLevel + 100);

  // The bonus is granted once a day: the second press fails and fetches nothing.
  log.Clear();
  panel->SetBonus();
  ASSERT_TRUE(Run([&] { return log.Contains("Bonus update Failed"); }));
  // The first press got 200 and the repeat 409, in the order they were answered.
  EXPECT_EQ(StatusesOf("POST", "/api/admin/daily"), (std::vector<int>{200, 409}));

  // Starting a new day lifts the once-a-day limit. OpenSubjects then succeeds and adds the same
  // 100 as SetBonus did, 200 above pointsAtLevel in total.
  PressAndFetch([&] { panel->NewDaily(); }, "New daily update success");
  EXPECT_EQ(PressAndFetch([&] { panel->OpenSubjects(); }, "Bonus update success").Currencies().point,
            pointsAtLevel + 200);

  // A level the server refuses is only logged.
  input->SetTextWithoutNotify("seven");
  log.Clear();
  panel->SetLevel();
  ASSERT_TRUE(Run([&] { return log.Contains("Update level Failed"); }));
  EXPECT_EQ(account->GetUserInformation()->Level(), 7);

  // The user's own sign-in was never replaced by the administrator's.
  EXPECT_NE(account->GetBearerToken()->Access_token(), panel->bearerToken()->Access_token());
  for (auto& line : log.Texts()) EXPECT_EQ(line.find(config.admin_password), std::string::npos) << line;
}

}  // namespace
