/*
 * Drives the administrator panel against a scripted server that answers sign-ins, profile requests
 * and the admin calls. The panel signs in by itself with the credentials given to AdminPanel::Init
 * and keeps a token apart from the user's, while the name it acts on comes from the signed-in
 * account. A successful admin call makes the account fetch its profile again, so the tests count
 * profile requests to tell success from failure. Init has to run before a panel is started, and a
 * user has to be signed in before a button is pressed.
 */
#include "app/account/admin_panel.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/account/account.h"
#include "app/network/form_body.h"
#include "platform/engine/game_object.h"
#include "tests/app/network/net_test_kit.h"

using nettest::DecodeForm;
using TesmarGroup::Network::Account;
using TesmarGroup::Network::FormValue;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// Searched for in the log lines later on, so it must be a text that would not turn up there by
// chance.
constexpr const char* kAdminPassword = "k3Xw9Qa";

class AdminPanelTest : public nettest::NetFixture {
 protected:
  AdminPanelTest() {
    platform::BuildSettings config;
    config.admin_username = "tesmar";
    config.admin_password = kAdminPassword;
    AdminPanel::Init(config);
    // Installed before the account exists, so whatever the account asks for is already answered.
    server.SetHandler([this](const testkit::RecordedRequest& r) { return Answer(r); });
    account = engine::GameObject::Create("Account")->AddComponent<Account>();
    tw.Step();
  }
  ~AdminPanelTest() override {
    server.SetHandler({});  // it reads this fixture's state, which goes first
  }

  testkit::ScriptedResponse Answer(const testkit::RecordedRequest& r) {
    if (r.method == "POST" && r.path == "/oauth/token") {
      // Both sign-ins use the same path and differ in the user name, which stands unescaped in the
      // form body. The user's login has username=ivan and falls through to the second answer.
      const bool admin = r.body.find("username=tesmar") != std::string::npos;
      if (admin) {
        return {
            .status = adminLoginStatus,
            .body =
                R"({"access_token":"admin-access-777","token_type":"Bearer","expires_in":3600,"refresh_token":"admin-refresh-1"})",
            .contentType = "application/json",
            .delay = adminLoginDelay};
      }
      return {
          .status = 200,
          .body =
              R"({"access_token":"user-access-111","token_type":"Bearer","expires_in":3600,"refresh_token":"user-refresh-1"})",
          .contentType = "application/json"};
    }
    if (r.method == "GET" && r.path == "/api/users/current")
      return {.status = 200,
              .body = R"({"Username":"ivan","Email":"ivan@example.org","Level":3})",
              .contentType = "application/json"};
    if (r.path.rfind("/api/admin/", 0) == 0) return {.status = adminStatus.load(), .body = "{}"};
    return {.status = 404};
  }

  // Returns void because the ASSERT macros need it; a failure ends this helper, not the test that
  // called it.
  void SignInUser() {
    auto login = account->LoginUser("grant_type=password&username=ivan&password=" + FormValue("pw-1") +
                                    "&client_id=" + nettest::kClientId + "&client_secret=" + nettest::kClientSecret);
    ASSERT_EQ(Await(login), 200);
    // The profile is a second request after the login's 200, so the status is awaited before the
    // user information is dereferenced.
    ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::Authorize; }));
    ASSERT_EQ(account->GetUserInformation()->Username(), "ivan");
  }

  // Sets lvlInput before the step, so the panel's first frame already finds it. A second call
  // overwrites `panel`, which is why a test destroys the earlier object first.
  AdminPanel* StartPanel() {
    auto* object = engine::GameObject::Create("Admin");
    auto* input = object->AddComponent<engine::InputField>();
    panel = object->AddComponent<AdminPanel>();
    panel->lvlInput = input;
    tw.Step();
    return panel;
  }

  // Callers take back() as the latest request, so they first wait until there is one.
  std::vector<testkit::RecordedRequest> RequestsTo(const std::string& path) const {
    std::vector<testkit::RecordedRequest> out;
    for (auto& r : server.Requests())
      if (r.path == path) out.push_back(r);
    return out;
  }

  size_t ProfileFetches() const { return RequestsTo("/api/users/current").size(); }

  Account* account = nullptr;
  AdminPanel* panel = nullptr;
  int adminLoginStatus = 200;
  std::chrono::milliseconds adminLoginDelay{0};
  // Atomic because tests change it while the server is running. The two login settings above are
  // set before the panel starts, and so before its sign-in is sent.
  std::atomic<int> adminStatus{200};
};

TEST_F(AdminPanelTest, SignsInWithItsOwnTokenAndSetsTheLevelAsTyped) {
  SignInUser();
  StartPanel();
  ASSERT_TRUE(Run([&] { return panel->loginFinished(); }));
  EXPECT_EQ(panel->bearerToken()->Access_token(), "admin-access-777");
  EXPECT_EQ(account->GetBearerToken()->Access_token(), "user-access-111") << "the user's sign-in is untouched";

  auto logins = RequestsTo("/oauth/token");
  ASSERT_EQ(logins.size(), 2u);
  // Index 0 is the user's own login from SignInUser, index 1 the panel's.
  EXPECT_EQ(DecodeForm(logins[1].body), (Fields{{"grant_type", "password"},
                                                {"username", "tesmar"},
                                                {"password", kAdminPassword},
                                                {"client_id", nettest::kClientId},
                                                {"client_secret", nettest::kClientSecret}}));

  struct Case {
    // The text goes out as typed, without a check that it is a number. "1&level=50" proves the
    // escaping: unescaped, it would decode as level=1 plus a second field level=50, and the
    // comparison would fail.
    std::string typed;
  } cases[] = {{"12"}, {"abc"}, {"1&level=50"}};
  for (auto& c : cases) {
    // Taken before the press, so the wait below cannot be met by an earlier fetch.
    const size_t fetches = ProfileFetches();
    panel->lvlInput->SetTextWithoutNotify(c.typed);
    panel->SetLevel();
    ASSERT_TRUE(Run([&] { return ProfileFetches() > fetches; })) << "a success fetches the profile again";
    auto sent = RequestsTo("/api/admin/setlevel").back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.Header("Authorization").value_or(""), "Bearer admin-access-777");
    EXPECT_EQ(DecodeForm(sent.body), (Fields{{"username", "ivan"}, {"level", c.typed}}));
  }
  EXPECT_TRUE(LogContains("Update level success"));
  for (auto& line : log) {
    EXPECT_EQ(line.find(kAdminPassword), std::string::npos) << line;
    EXPECT_EQ(line.find("admin-access-777"), std::string::npos) << line;
  }
}

TEST_F(AdminPanelTest, EveryButtonLogsItsOutcomeAndOnlySuccessRefreshesTheProfile) {
  SignInUser();
  StartPanel();
  ASSERT_TRUE(Run([&] { return panel->loginFinished(); }));
  struct Case {
    // A lambda without captures converts to this plain function pointer, which lets one loop press
    // different buttons.
    void (*press)(AdminPanel&);
    const char* path;
    const char* success;
    const char* failure;
  } cases[] = {
      {[](AdminPanel& p) { p.SetLevel(); }, "/api/admin/setlevel", "Update level success", "Update level Failed"},
      {[](AdminPanel& p) { p.SetBonus(); }, "/api/admin/daily", "Bonus update success", "Bonus update Failed"},
      {[](AdminPanel& p) { p.OpenSubjects(); }, "/api/admin/daily", "Bonus update success", "Bonus update Failed"},
      {[](AdminPanel& p) { p.NewDaily(); }, "/api/admin/newdayly", "New daily update success",
       "New daily update Failed"},
  };

  for (auto& c : cases) {
    for (int status : {200, 403}) {
      SCOPED_TRACE(std::string(c.path) + " " + std::to_string(status));
      adminStatus = status;
      // SetBonus and OpenSubjects share a path and both messages, so the log is emptied and the
      // counts are taken afresh for each press. Otherwise the earlier button's traces would pass
      // for the later one's.
      log.clear();
      const size_t sentBefore = RequestsTo(c.path).size();
      const size_t fetches = ProfileFetches();
      c.press(*panel);
      // Waits for either message, so a wrong outcome fails at the exact check below instead of
      // running out of frames.
      ASSERT_TRUE(Run([&] { return LogContains(c.success) || LogContains(c.failure); }));
      EXPECT_EQ(RequestsTo(c.path).size(), sentBefore + 1);
      // The level call has a second field, which the test above checks. The std::string makes this
      // compare text and not pointers.
      if (std::string(c.path) != "/api/admin/setlevel") {
        EXPECT_EQ(DecodeForm(RequestsTo(c.path).back().body), (Fields{{"username", "ivan"}}));
      }
      if (status == 200) {
        EXPECT_TRUE(LogContains(c.success));
        EXPECT_TRUE(Run([&] { return ProfileFetches() == fetches + 1; }));
      } else {
        EXPECT_TRUE(LogContains(c.failure));
        // A fetch that must not happen cannot be waited for, so some frames are run to give a
        // wrong one time to show.
        RunFor(0.2);
        EXPECT_EQ(ProfileFetches(), fetches);
      }
    }
  }
}

TEST_F(AdminPanelTest, APressBeforeTheSignInEndsCarriesAnEmptyToken) {
  SignInUser();
  // Set before StartPanel, which sends the sign-in. The delay keeps it pending while the press
  // below is answered.
  adminLoginDelay = std::chrono::milliseconds(400);
  StartPanel();
  ASSERT_FALSE(panel->loginFinished());
  // The record exists from the start with empty strings, so a press before the sign-in has
  // something to read.
  ASSERT_NE(panel->bearerToken(), nullptr);
  EXPECT_EQ(panel->bearerToken()->Access_token(), "");
  // The scripted server does not look at the token, so the refusal has to be set by hand.
  adminStatus = 401;
  panel->SetBonus();
  ASSERT_TRUE(Run([&] { return LogContains("Bonus update Failed"); }));
  auto sent = RequestsTo("/api/admin/daily").back();
  EXPECT_EQ(sent.Header("Authorization").value_or("").find("admin-access"), std::string::npos);
  // rfind at position 0 is a "starts with" test: the scheme is there, but the line above shows
  // that no administrator token follows it.
  EXPECT_EQ(sent.Header("Authorization").value_or("").rfind("Bearer", 0), 0u);

  // Once signed in, the next press carries the administrator's token.
  ASSERT_TRUE(Run([&] { return panel->loginFinished(); }));
  adminStatus = 200;
  panel->SetBonus();
  ASSERT_TRUE(Run([&] { return LogContains("Bonus update success"); }));
  EXPECT_EQ(RequestsTo("/api/admin/daily").back().Header("Authorization").value_or(""), "Bearer admin-access-777");
}

TEST_F(AdminPanelTest, RefusedOrUnconfiguredSignInLeavesAnEmptyRecord) {
  adminLoginStatus = 401;
  StartPanel();
  ASSERT_TRUE(Run([&] { return panel->loginFinished(); }));
  EXPECT_TRUE(LogContains("Login Admin Failed"));
  EXPECT_EQ(panel->bearerToken()->Access_token(), "");
  // One request means that a refused sign-in is not tried again. No user signs in during this
  // test, so it is the panel's own.
  EXPECT_EQ(RequestsTo("/oauth/token").size(), 1u);

  // Without credentials in the build settings nothing is sent at all.
  AdminPanel::Init({});
  engine::Object::Destroy(panel->gameObject());
  // Both halves expect the same message, so the first one's must be gone before the second panel
  // starts.
  log.clear();
  StartPanel();
  ASSERT_TRUE(Run([&] { return panel->loginFinished(); }));
  EXPECT_TRUE(LogContains("Login Admin Failed"));
  // Still the one request from the first half.
  EXPECT_EQ(RequestsTo("/oauth/token").size(), 1u);
  EXPECT_EQ(panel->bearerToken()->Access_token(), "");
}

}  // namespace
