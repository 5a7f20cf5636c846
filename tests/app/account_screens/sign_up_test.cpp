/*
 * Checks the sign-in, sign-up, add-an-e-mail and name-only screens against a loopback server whose
 * answers are scripted with Route. A test attaches fields and labels to an inactive screen, wakes
 * it, enters values and starts the action, then steps frames until a request count, event, status
 * or log line shows that the answer was handled. After that it compares the request bodies with
 * the labels, popups and events the screen produced. These records grow through a test, so phases
 * that reuse them clear them or count from an earlier point.
 */
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "app/account/screens/login.h"
#include "app/account/screens/registrate.h"
#include "app/account/screens/registrate_base.h"
#include "app/account/screens/registrate_full.h"
#include "app/account/screens/screen_kit.h"
#include "tests/app/account_screens/screens_test_kit.h"

using screentest::DecodeForm;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

constexpr const char* kToken =
    R"({"access_token":"acc-1","token_type":"bearer","expires_in":3600,"refresh_token":"ref-1"})";
constexpr const char* kUser = R"({"Username":"ivan","Email":"ivan@mail.ru","Level":1})";
// Channels are 8-bit values over 255: 248 gives about 0.973 and 51 gives 0.2.
const engine::Color kRed{248 / 255.0f, 51 / 255.0f, 51 / 255.0f, 1};
const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kBlack{0, 0, 0, 1};

class SignUpTest : public screentest::ScreensFixture {
 protected:
  // After a token is accepted the account fetches its profile, and it reaches Authorize with that
  // answer, so the route is there for every test of this fixture.
  SignUpTest() { server.Route("GET", "/api/users/current", {.status = 200, .body = kUser}); }

  // Requests since the mark, as "METHOD path".
  std::vector<std::string> Paths() const {
    // mark is an index into the server's full request list. It stays 0 until SignIn moves it, so a
    // test that does not sign in that way sees its requests from the start.
    std::vector<std::string> out;
    auto all = server.Requests();
    for (size_t i = mark; i < all.size(); ++i) out.push_back(all[i].method + " " + all[i].path);
    return out;
  }
  // A signed-in account (token and profile), with the records of getting there cleared.
  void SignIn() {
    // Goes straight to the account with a ready form body, without a screen. An ASSERT that fails
    // in this helper ends only the helper, not the test that called it.
    server.Route("POST", "/oauth/token", {.status = 200, .body = kToken, .contentType = "application/json"});
    auto task = account->LoginUser("grant_type=password&username=ivan&password=1");
    task.Start();
    ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::Authorize; }));
    ASSERT_TRUE(task.IsDone());
    // Late requests get a few frames to arrive, so that they fall before the mark. Moving the mark
    // leaves the popup, event and log records as they are.
    Settle(5);
    mark = server.RequestCount();
  }
  // The first request since the mark with that method and path.
  testkit::RecordedRequest Request(const std::string& method, const std::string& path) const {
    auto all = server.Requests();
    for (size_t i = mark; i < all.size(); ++i)
      if (all[i].method == method && all[i].path == path) return all[i];
    // ASSERT cannot be used in a function that returns a value. The test is marked as failed and
    // carries on with an empty request, so the comparison that follows usually fails as well.
    ADD_FAILURE() << "no " << method << " " << path;
    return {};
  }
  size_t mark = 0;
};

// ---------------------------------------------------------------- sign-in

TEST_F(SignUpTest, SignInSendsThePasswordGrantAndReportsTheAnswerInTheHint) {
  auto* user = Field("User", "old");
  auto* pass = Field("Pass", "old");
  auto* tip = Label("Tip");
  // Red, like the "old" texts above, is a starting value that waking must replace; with defaults
  // the checks below would prove nothing.
  tip->color = kRed;
  auto* login = Screen<Login>();
  login->username = user;
  login->password = pass;
  login->tip = tip;
  Wake(login);
  EXPECT_EQ(user->text(), "");
  EXPECT_EQ(pass->text(), "");
  EXPECT_EQ(tip->text, "Введите свои данные для входа");
  EXPECT_EQ(tip->color, kWhite);

  // Offline: a popup, nothing sent.
  tw.SetOnline(false);
  login->LoginAsync();
  // The count of zero means something only after a few frames in which a request could have gone
  // out.
  Settle(5);
  EXPECT_EQ(popups, (std::vector<std::string>{"TextOkeyPopup|Ошибка|Нет интернет соединения"}));
  EXPECT_EQ(server.RequestCount(), 0u);
  tw.SetOnline(true);

  // Refused.
  server.Route("POST", "/oauth/token", {.status = 401, .body = R"({"error":"invalid_grant"})"});
  // The name and password hold "&", "=" and a space, which separate or change parts of a form
  // body. Sent without encoding, "ivan&co" would decode as the name "ivan" and a stray field "co".
  user->SetTextWithoutNotify("ivan&co");
  pass->SetTextWithoutNotify("p=ss 1");
  login->LoginAsync();
  ASSERT_TRUE(RunRequests(1));
  // The comparison covers the order of the fields too. Here the client pair comes last, while the
  // sign-in that follows a sign-up sends it before the name.
  EXPECT_EQ(DecodeForm(Request("POST", "/oauth/token").body), (Fields{{"grant_type", "password"},
                                                                      {"username", "ivan&co"},
                                                                      {"password", "p=ss 1"},
                                                                      {"client_id", screentest::kClientId},
                                                                      {"client_secret", screentest::kClientSecret}}));
  EXPECT_EQ(tip->text, "Неверное имя или пароль");
  EXPECT_EQ(tip->color, kBlack);
  EXPECT_TRUE(Logged("Failed login"));
  EXPECT_FALSE(Sent("LoginSuccess"));

  // Accepted: the success event, and the account goes on to fetch the profile.
  server.Route("POST", "/oauth/token", {.status = 200, .body = kToken, .contentType = "application/json"});
  // The fields still hold the values from the refused attempt, so only the server's answer
  // differs.
  login->LoginAsync();
  ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::Authorize; }));
  EXPECT_TRUE(Sent("LoginSuccess"));
  EXPECT_TRUE(Logged("Success login"));
}

// ---------------------------------------------------------------- sign-up

class RegistrateTest : public SignUpTest {
 protected:
  RegistrateTest() {
    screen = Screen<Registrate>();
    // The "x" texts let a test see that waking clears the fields.
    screen->username = name = Field("Name", "x");
    screen->email = mail = Field("Mail", "x");
    screen->password = pass = Field("Pass", "x");
    screen->emailValid = emailValid = Label("EmailValid");
    screen->infoText = infoText = Label("Info");
    // Hidden by hand, so that a visible label later means the screen brought it up. emailValid is
    // left active for the opposite reason: waking the screen has to hide it.
    infoText->gameObject()->SetActive(false);
    Wake(screen);
  }
  void Type(const char* n, const char* m, const char* p) {
    name->SetTextWithoutNotify(n);
    mail->SetTextWithoutNotify(m);
    pass->SetTextWithoutNotify(p);
  }
  Registrate* screen;
  engine::InputField *name, *mail, *pass;
  engine::Text *emailValid, *infoText;
};

TEST_F(RegistrateTest, BadAddressOrNoConnectionSendsNothing) {
  EXPECT_EQ(name->text(), "");
  EXPECT_EQ(mail->text(), "");
  EXPECT_EQ(pass->text(), "");
  EXPECT_FALSE(Shown(emailValid));

  // The domain "mailru" has no dot, which is enough to reject the address.
  Type("ivan", "ivan@mailru", "123456");
  screen->SendRequest();
  EXPECT_EQ(emailValid->text, "Почта некорректного формата");
  EXPECT_TRUE(Shown(emailValid));

  tw.SetOnline(false);
  // A Cyrillic domain passes the address check, so the missing connection is the only thing left
  // to stop the request. The warning from the first attempt has to disappear as well.
  Type("ivan", "ivan@почта.рф", "123456");
  screen->SendRequest();
  Settle(5);
  EXPECT_FALSE(Shown(emailValid));
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].rfind("TextOkeyPopup|", 0), 0u) << popups[0];  // the connectivity check's own popup
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(RegistrateTest, TakenNameIsShownInRedAndKeepsTheEnteredValues) {
  server.Route("POST", "/api/users",
               {.status = 422,
                .body = R"({"message":"invalid","errors":{"username":["The username has already been taken."]}})",
                .contentType = "application/json"});
  Type("ivan", "ivan@mail.ru", "123456");
  screen->SendRequest();
  // RunRequests settles for 30 more frames after the first request, which gives a sign-in time to
  // show up in Paths if one were started.
  ASSERT_TRUE(RunRequests(1));
  EXPECT_EQ(DecodeForm(Request("POST", "/api/users").body), (Fields{{"client_id", screentest::kClientId},
                                                                    {"client_secret", screentest::kClientSecret},
                                                                    {"username", "ivan"},
                                                                    {"email", "ivan@mail.ru"},
                                                                    {"password", "123456"}}));
  EXPECT_EQ(infoText->text, "Это имя уже занято");
  EXPECT_EQ(infoText->color, kRed);
  EXPECT_TRUE(Shown(infoText));
  EXPECT_EQ(name->text(), "ivan");
  EXPECT_EQ(mail->text(), "ivan@mail.ru");
  EXPECT_EQ(pass->text(), "123456");
  // One show on record and no popup still open: the loader came up once and was closed again.
  EXPECT_EQ(popups, (std::vector<std::string>{"LoaderPopup|Выполняется регистрация..."}));
  EXPECT_TRUE(OpenPopups().empty());
  EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /api/users"}));  // no sign-in

  // Results 1 to 3 have texts of their own and other values are reported by number. The 422 answer
  // above became result 1 because of its error body; a bare 422 gets the unknown-error text just
  // like 500.
  struct Case {
    int64_t result;
    const char* text;
  } cases[] = {{1, "Это имя уже занято"},
               {2, "Имя некорректного формата"},
               {3, "Почта уже используется"},
               {422, "Неизвестная ошибка 422"},
               {500, "Неизвестная ошибка 500"}};
  for (const auto& c : cases) EXPECT_EQ(Registrate::ResultText(c.result), c.text);
}

TEST_F(RegistrateTest, CreatedAccountSignsInWithTheSameValuesAndSucceedsOnlyOnItsAnswer) {
  server.Route("POST", "/api/users", {.status = 200, .body = kUser, .contentType = "application/json"});
  // The sign-in answers late, so the loader is seen closing before it ends.
  server.Route("POST", "/oauth/token", {.status = 200, .body = kToken, .delay = std::chrono::milliseconds(400)});
  Type("ivan", "ivan@mail.ru", "123456");
  screen->SendRequest();
  ASSERT_TRUE(Run([&] { return server.RequestCount() >= 2; }));
  // Ten frames sleep for about 5 ms in all, far below the 400 ms delay, so the sign-in is still
  // waiting. In simulated time they cover 10/60 s, enough for the loader's hide of 0.05 s, which
  // takes three frames.
  Settle(10);
  EXPECT_TRUE(OpenPopups().empty());
  EXPECT_FALSE(Sent("RegistrationSuccess"));
  ASSERT_TRUE(Run([&] { return Sent("RegistrationSuccess"); }));
  EXPECT_EQ(DecodeForm(Request("POST", "/oauth/token").body), (Fields{{"grant_type", "password"},
                                                                      {"client_id", screentest::kClientId},
                                                                      {"client_secret", screentest::kClientSecret},
                                                                      {"username", "ivan"},
                                                                      {"password", "123456"}}));
  EXPECT_FALSE(Shown(infoText));

  // A refused sign-in after creation: no success event, the info label comes up.
  gameEvents.clear();
  server.Route("POST", "/oauth/token", {.status = 400, .body = "{}"});
  // The second attempt adds two requests, the creation, which is still answered with 200, and the
  // refused sign-in. infoText was hidden until now, so seeing it afterwards is due to the refusal.
  const size_t before = server.RequestCount();
  screen->SendRequest();
  ASSERT_TRUE(RunRequests(before + 2));
  EXPECT_FALSE(Sent("RegistrationSuccess"));
  EXPECT_TRUE(Shown(infoText));
}

TEST_F(RegistrateTest, DemoSignUpMakesAnAccountFromTheTimeAndNeedsItsSettings) {
  // Without the build settings (a new engine has none) nothing is sent.
  screen->FakeRegistrate();
  Settle(5);
  EXPECT_EQ(server.RequestCount(), 0u);
  ASSERT_FALSE(log.empty());
  // With no settings the domain is empty, so the line ends right after the "@", as in "Can't
  // registrate fake user17 17@". regex_match has to match the whole line.
  EXPECT_TRUE(std::regex_match(log.back(), std::regex("Can't registrate fake user[0-9]+ [0-9]+@"))) << log.back();

  Registrate::SetDemoAccount("demo.example", "314159");
  server.Route("POST", "/api/users", {.status = 200, .body = kUser, .contentType = "application/json"});
  server.Route("POST", "/oauth/token", {.status = 200, .body = kToken, .contentType = "application/json"});
  screen->FakeRegistrate();
  ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::Authorize; }));
  auto create = DecodeForm(Request("POST", "/api/users").body);
  // The size is checked before the fields are read by position: 2 is the name, 3 the address and 4
  // the password.
  ASSERT_EQ(create.size(), 5u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(create[2].second, m, std::regex("user([0-9]+)"))) << create[2].second;
  EXPECT_EQ(create[3].second, m[1].str() + "@demo.example");
  EXPECT_EQ(create[4].second, "314159");
  auto token = DecodeForm(Request("POST", "/oauth/token").body);
  // The sign-in must reuse the name that was sent for creation; a name made anew from a later time
  // would not match the account.
  EXPECT_EQ(token, (Fields{{"grant_type", "password"},
                           {"client_id", screentest::kClientId},
                           {"client_secret", screentest::kClientSecret},
                           {"username", create[2].second},
                           {"password", "314159"}}));
  EXPECT_TRUE(popups.empty());  // the screen shows nothing
  EXPECT_TRUE(gameEvents.empty());
  // The demo password must not appear in a log line, including those written before it was set.
  for (auto& l : log) EXPECT_EQ(l.find("314159"), std::string::npos) << l;

  // Refused creation: the failure line, no sign-in.
  server.Route("POST", "/api/users", {.status = 500, .body = "down"});
  const size_t before = server.RequestCount();
  screen->FakeRegistrate();
  ASSERT_TRUE(RunRequests(before + 1));
  // RunRequests has already given a sign-in time to follow, so an exact count shows that none was
  // sent.
  EXPECT_EQ(server.RequestCount(), before + 1);
  EXPECT_TRUE(std::regex_match(log.back(), std::regex("Can't registrate fake user[0-9]+ [0-9]+@demo.example")))
      << log.back();
}

// ---------------------------------------------------------------- adding an e-mail

class RegistrateFullTest : public SignUpTest {
 protected:
  // Runs before a test calls SignIn, so the screen wakes while nobody is signed in yet.
  RegistrateFullTest() {
    screen = Screen<RegistrateFull>();
    screen->email = mail = Field("Mail", "x");
    screen->password = pass = Field("Pass", "x");
    screen->emailValid = emailValid = Label("EmailValid");
    Wake(screen);
  }
  RegistrateFull* screen;
  engine::InputField *mail, *pass;
  engine::Text* emailValid;
};

TEST_F(RegistrateFullTest, SendsAllSevenMembersAndReportsEachAnswer) {
  SignIn();
  EXPECT_EQ(mail->text(), "");
  EXPECT_FALSE(Shown(emailValid));
  mail->SetTextWithoutNotify("no-address");
  screen->SendRequest();
  EXPECT_EQ(emailValid->text, "Почта некорректного формата");
  EXPECT_TRUE(Shown(emailValid));
  // SignIn's own requests are in the count, so "nothing sent" means equal to mark, not zero.
  EXPECT_EQ(server.RequestCount(), mark);

  server.Route("PUT", "/api/users/current", {.status = 200, .body = kUser, .contentType = "application/json"});
  mail->SetTextWithoutNotify("ivan@mail.ru");
  // The quote in the password would end the JSON string early if it were not escaped.
  pass->SetTextWithoutNotify("s3cret\"pw");
  screen->SendRequest();
  ASSERT_TRUE(Run([&] { return Logged("Success full registrate"); }));
  Settle(10);
  // Parsing and dumping the body again removes differences in spacing, while ordered_json keeps
  // the members in the order they were sent, so the comparison checks names, values, nulls and
  // order.
  const auto put = Request("PUT", "/api/users/current");
  EXPECT_EQ(
      nlohmann::ordered_json::parse(put.body).dump(),
      R"({"email":"ivan@mail.ru","password":"s3cret\"pw","cardNo":null,"avatar":null,"info":null,"region":null,"pin":null})");
  EXPECT_FALSE(Shown(emailValid));
  EXPECT_TRUE(Sent("AuthAccount"));
  EXPECT_EQ(popups,
            (std::vector<std::string>{"PopupProcessing|Выполняется регистрация...", "СonfirmationMail|ivan@mail.ru"}));
  // The processing popup has closed and the confirmation stays open.
  EXPECT_EQ(OpenPopups(), (std::vector<std::string>{"СonfirmationMail"}));
  EXPECT_NE(std::find(analyticsEvents.events.begin(), analyticsEvents.events.end(), "Android_User_FullRegistrate"),
            analyticsEvents.events.end());
  // Two requests after the mark: the PUT itself and the GET that fetches the profile.
  EXPECT_TRUE(Run([&] { return server.RequestCount() >= mark + 2; }));  // the profile is fetched again
  EXPECT_EQ(Paths()[1], "GET /api/users/current");

  struct Case {
    int status;
    const char* text;
    const char* line;
  } cases[] = {{422, "Почта уже занята", "The email has already been taken."},
               {500, "Ошибка при регистрации", "Failed full registrate"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The successful request filled both records, and "AuthAccount" would still be found in them.
    // The log is not cleared, which works because each row waits for a line that no earlier step
    // wrote.
    popups.clear();
    gameEvents.clear();
    server.Route("PUT", "/api/users/current", {.status = c.status, .body = "{}"});
    screen->SendRequest();
    ASSERT_TRUE(Run([&] { return Logged(c.line); }));
    Settle(10);
    EXPECT_EQ(emailValid->text, c.text);
    EXPECT_TRUE(Shown(emailValid));
    EXPECT_FALSE(Sent("AuthAccount"));
    EXPECT_EQ(popups, (std::vector<std::string>{"PopupProcessing|Выполняется регистрация..."}));
    // Only the processing popup is ruled out, since the confirmation from the successful request
    // may still be open.
    for (auto& open : OpenPopups()) EXPECT_NE(open, "PopupProcessing");
  }
}

// ---------------------------------------------------------------- name-only sign-up

class FailingRegistrateBase : public RegistrateBase {
 public:
  // Read after CreateAccount has waited its frame, so it must be set by then.
  bool fail = false;

 protected:
  // Waiting one frame makes the result arrive later, as a real request's would, so the processing
  // popup is up before success or failure. No request is sent, which is why the server's count is
  // still zero at the end of the test.
  engine::Task<void> CreateAccount(std::string name) override {
    co_await engine::NextFrame();
    if (fail) throw std::runtime_error("no account for " + name);
  }
};

TEST_F(SignUpTest, NameOnlySignUpShowsOfflineAndFailureInItsLabel) {
  auto* screen = Screen<FailingRegistrateBase>();
  auto* field = Field("Name", "x");
  auto* error = Label("NetworkError");
  auto* button = engine::GameObject::Create("Login");
  // Starts inactive, so that finding it active after the wake shows the screen turned it on.
  button->SetActive(false);
  screen->username = field;
  screen->networkError = error;
  screen->login = button;
  Wake(screen);
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(button->activeSelf());
  EXPECT_FALSE(Shown(error));

  tw.SetOnline(false);
  screen->CreateAsync();
  // No frame is stepped between the call and these checks: offline, CreateAsync does its work
  // before it returns. Unlike the sign-in screen, it reports the missing connection in its label
  // and raises no popup.
  EXPECT_TRUE(screen->tryLogin());
  EXPECT_FALSE(button->activeSelf());
  EXPECT_EQ(error->text, "Нет интернет соединения");
  EXPECT_EQ(error->color, kRed);
  EXPECT_TRUE(Shown(error));
  EXPECT_TRUE(Logged("No internet"));
  EXPECT_TRUE(popups.empty());

  // A text of two characters is enough to hide the error and bring the button back.
  screen->CheckLenght("iv");
  EXPECT_FALSE(Shown(error));
  EXPECT_TRUE(button->activeSelf());

  tw.SetOnline(true);
  screen->CreateAsync();
  Settle(10);
  EXPECT_EQ(popups, (std::vector<std::string>{"PopupProcessing|Выполняется регистрация..."}));
  EXPECT_TRUE(OpenPopups().empty());
  EXPECT_FALSE(Shown(error));
  EXPECT_FALSE(button->activeSelf());

  popups.clear();
  screen->fail = true;
  screen->CreateAsync();
  Settle(10);
  // The order matters: the processing popup comes first and is closed, then the error popup opens
  // and remains. The label carries a shorter text of its own.
  EXPECT_EQ(popups, (std::vector<std::string>{"PopupProcessing|Выполняется регистрация...",
                                              "TextOkeyPopup|Ошибка|Неудалось создасть аккаунт, попробуй ещё раз"}));
  EXPECT_EQ(OpenPopups(), (std::vector<std::string>{"TextOkeyPopup"}));
  EXPECT_EQ(error->text, "Ошибка при регистрации");
  EXPECT_EQ(error->color, kRed);
  EXPECT_TRUE(Shown(error));
  EXPECT_FALSE(button->activeSelf());
  EXPECT_EQ(server.RequestCount(), 0u);
}

// A waiting popup goes when its routine is stopped mid-request, not only when the request ends.
TEST_F(SignUpTest, WaitingPopupClosesWhenTheScreenGoesAway) {
  // The request is left without an answer, so the popup cannot close because the request ended.
  server.Route("PUT", "/api/users/current", {.status = 200, .body = "{}", .neverAnswer = true});
  auto* screen = Screen<RegistrateFull>();
  screen->email = Field("Mail");
  screen->password = Field("Pass");
  Wake(screen);
  screen->email->SetTextWithoutNotify("ivan@mail.ru");
  screen->SendRequest();
  ASSERT_TRUE(Run([&] { return server.RequestCount() >= 1; }));
  Settle(5);
  // The popup must be seen open first, otherwise the empty list at the end could mean that it
  // never appeared.
  EXPECT_EQ(OpenPopups(), (std::vector<std::string>{"PopupProcessing"}));
  // Deactivating the object is the only thing that happens to the screen here, so the popup's
  // closing has to come from the stopped routine. The ten frames after it leave room for the hide
  // time of 0.05 s.
  screen->gameObject()->SetActive(false);
  Settle(10);
  EXPECT_TRUE(OpenPopups().empty());
}

}  // namespace
