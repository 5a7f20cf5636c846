/*
 * Tests the account screens for password recovery and for confirming the e-mail address. Recovery
 * runs over three screens that share no objects: the address and the code are handed on in the
 * static RestorePassword::Email and Pincode, set only once the server has accepted them, so the
 * steps must run in order. The confirmation screens depend on a signed-in account and follow its
 * status and its confirmed flag. Results are read from tips, popups, sent events, log lines and
 * the recorded requests.
 */
#include <nlohmann/json.hpp>
#include <string>

#include "app/account/screens/confirm_restore_password.h"
#include "app/account/screens/mail_confirmer.h"
#include "app/account/screens/require_restore_password.h"
#include "app/account/screens/restore_password.h"
#include "app/account/screens/send_mail_confirm.h"
#include "tests/app/account_screens/screens_test_kit.h"

using screentest::DecodeForm;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// Colour channels run from 0 to 1, so 248 of 255 becomes about 0.973 and 51 becomes 0.2.
const engine::Color kRed{248 / 255.0f, 51 / 255.0f, 51 / 255.0f, 1};
const engine::Color kWhite{1, 1, 1, 1};

class RecoveryTest : public screentest::ScreensFixture {
 protected:
  // A bare object is enough, as only its active flag is looked at. It starts active, so a hidden
  // tip after Wake is the screen's doing.
  engine::GameObject* Tip() {
    auto* tip = engine::GameObject::Create("Tip");
    return tip;
  }
  // Needs at least one recorded request, so tests wait for one before calling it.
  testkit::RecordedRequest Last() const { return server.Requests().back(); }
};

TEST_F(RecoveryTest, ThreeStepsCarryTheAddressAndCodeToTheNewPassword) {
  // Step 1: the address.
  auto* require = Screen<RequireRestorePassword>("Require");
  // Filled with "x" so that the empty text below proves that waking clears the field.
  auto* mail = Field("Mail", "x");
  auto* tip1 = Tip();
  require->email = mail;
  require->tip = tip1;
  Wake(require);
  EXPECT_EQ(mail->text(), "");
  EXPECT_FALSE(tip1->activeSelf());

  // No dot after the at sign, so the screen refuses the address itself: the tip shows at once and
  // no request goes out.
  mail->SetTextWithoutNotify("ivan@mail");
  require->SendRequest();
  EXPECT_TRUE(tip1->activeSelf());
  EXPECT_EQ(server.RequestCount(), 0u);

  // Hidden by hand, so that its next appearance can only come from the 404.
  tip1->SetActive(false);
  server.Route("POST", "/api/users/restore", {.status = 404, .body = "no such user"});
  mail->SetTextWithoutNotify("ivan@почта.рф");
  require->SendRequest();
  ASSERT_TRUE(RunRequests(1));
  EXPECT_TRUE(tip1->activeSelf());
  EXPECT_TRUE(Logged("Failed RequireRestorePassword: 404\nno such user"));
  // A refused address is not kept, or the next step would work with it.
  EXPECT_FALSE(RestorePassword::Email.has_value());

  // The field still holds the address, so the same screen can simply send again.
  server.Route("POST", "/api/users/restore", {.status = 200, .body = ""});
  require->SendRequest();
  ASSERT_TRUE(Run([&] { return Sent("RequireRestoreSuccess"); }));
  EXPECT_EQ(DecodeForm(Last().body), (Fields{{"email", "ivan@почта.рф"},
                                             {"client_id", screentest::kClientId},
                                             {"client_secret", screentest::kClientSecret}}));
  EXPECT_EQ(RestorePassword::Email, "ivan@почта.рф");
  EXPECT_TRUE(Logged("Success RequireRestorePassword"));

  // Step 2: the code; the address of step 1 is on show.
  auto* confirm = Screen<ConfirmRestorePassword>("Confirm");
  auto* shownMail = Label("MailLabel");
  auto* pin = Field("Pin", "x");
  auto* tip2 = Tip();
  int incorrect = 0;
  confirm->email = shownMail;
  confirm->pincode = pin;
  confirm->tip = tip2;
  confirm->incorrectPin.AddListener([&] { ++incorrect; });
  Wake(confirm);
  // Read from the static that step 1 filled, so this screen must be woken after that step has
  // succeeded.
  EXPECT_EQ(shownMail->text, "ivan@почта.рф");
  EXPECT_EQ(pin->text(), "");
  EXPECT_FALSE(tip2->activeSelf());

  server.SetHandler([](const testkit::RecordedRequest& r) {
    // The code travels in a request header and not in a body, since the request is a HEAD. Only
    // the exact code gets 200, anything else 422.
    const bool right = r.method == "HEAD" && r.Header("pin") == std::optional<std::string>("4821");
    return testkit::ScriptedResponse{.status = right ? 200 : 422};
  });
  pin->SetTextWithoutNotify("1111");
  // The count runs on from step 1, so the wait is for one request more than now.
  size_t before = server.RequestCount();
  confirm->SendRequest();
  ASSERT_TRUE(RunRequests(before + 1));
  EXPECT_EQ(Last().method, "HEAD");
  EXPECT_EQ(Last().path, "/api/users/restore");
  EXPECT_TRUE(tip2->activeSelf());
  EXPECT_EQ(incorrect, 1);
  // A wrong code is neither kept nor does it move the flow on.
  EXPECT_FALSE(RestorePassword::Pincode.has_value());
  EXPECT_FALSE(Sent("ConfirmRestore"));

  pin->SetTextWithoutNotify("4821");
  confirm->SendRequest();
  ASSERT_TRUE(Run([&] { return Sent("ConfirmRestore"); }));
  // Header values lose what is not ASCII on the way (the request layer's rule).
  EXPECT_EQ(Last().Header("pin"), std::optional<std::string>("4821"));
  // Only its presence is checked, because the Cyrillic domain does not come through whole.
  EXPECT_TRUE(Last().Header("email").has_value());
  EXPECT_EQ(RestorePassword::Pincode, "4821");
  // Still the one from the wrong code: an accepted one does not fire the event.
  EXPECT_EQ(incorrect, 1);

  // Step 3: the new password.
  auto* restore = Screen<RestorePassword>("Restore");
  auto* pass = Field("Pass", "x");
  auto* again = Field("Again", "x");
  auto* tip3 = Label("Tip3");
  // Set to the error colour first, so that white below proves that waking resets it.
  tip3->color = kRed;
  restore->password = pass;
  restore->passwordConfirm = again;
  restore->tip = tip3;
  Wake(restore);
  EXPECT_EQ(pass->text(), "");
  EXPECT_EQ(again->text(), "");
  EXPECT_EQ(tip3->text, "Введите новый пароль");
  EXPECT_EQ(tip3->color, kWhite);

  pass->SetTextWithoutNotify("Secret1");
  // Differs only in the case of the first letter, so the comparison must be case-sensitive.
  again->SetTextWithoutNotify("secret1");
  before = server.RequestCount();
  restore->SendRequest();
  // Gives a wrongly sent request time to be recorded before the count is compared.
  Settle(5);
  EXPECT_EQ(tip3->text, "Пароли не совпадают!");
  EXPECT_EQ(tip3->color, kRed);
  EXPECT_EQ(server.RequestCount(), before);

  server.SetHandler([](const testkit::RecordedRequest&) { return testkit::ScriptedResponse{.status = 500}; });
  again->SetTextWithoutNotify("Secret1");
  restore->SendRequest();
  ASSERT_TRUE(RunRequests(before + 1));
  EXPECT_EQ(Last().method, "PUT");
  EXPECT_EQ(Last().path, "/api/users/restore");
  // ordered_json keeps the keys in the order received and dump() drops spacing, so this checks the
  // fields and their order. The address and code come from the statics, only the password from
  // this screen.
  EXPECT_EQ(nlohmann::ordered_json::parse(Last().body).dump(),
            R"({"email":"ivan@почта.рф","password":"Secret1","pin":"4821"})");
  // The status code is added to the end of the message.
  EXPECT_EQ(tip3->text, "Неудалось сменить пароль 500");
  EXPECT_EQ(tip3->color, kRed);
  EXPECT_TRUE(Logged("Failed RequireRestorePassword"));

  server.SetHandler([](const testkit::RecordedRequest&) { return testkit::ScriptedResponse{.status = 200}; });
  // Both fields still hold the password, so a retry after a server error needs no new typing.
  restore->SendRequest();
  ASSERT_TRUE(Run([&] { return Sent("RestoreSuc"); }));
  // Online, the whole flow reports through tips and the log, without popups.
  EXPECT_TRUE(popups.empty());
}

TEST_F(RecoveryTest, OfflineEachStepStopsWithItsOwnSigns) {
  tw.SetOnline(false);
  // The new-password step adds a second popup to the connectivity check's own.
  auto* restore = Screen<RestorePassword>("Restore");
  restore->password = Field("Pass");
  restore->passwordConfirm = Field("Again");
  restore->tip = Label("Tip3");
  Wake(restore);
  restore->SendRequest();
  Settle(5);
  ui::Input::BackButton();  // the popups queue: one at a time
  Settle(20);
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].rfind("TextOkeyPopup|", 0), 0u);
  // The wording of the first popup belongs to the connectivity check, so it is only required to be
  // a different one.
  EXPECT_NE(popups[0], popups[1]);
  EXPECT_EQ(popups[1], "TextOkeyPopup|Ошибка|Нет интернет соединения");

  auto* require = Screen<RequireRestorePassword>("Require");
  auto* tip1 = Tip();
  require->email = Field("Mail");
  require->tip = tip1;
  Wake(require);
  // Set after Wake, which clears the field. The address is valid, so only the missing connection
  // can stop the request.
  require->email->SetTextWithoutNotify("ivan@mail.ru");
  require->SendRequest();
  // The tip stands for a bad address, so being offline must not show it. The code screen below
  // does show its tip, but without reporting an incorrect code.
  EXPECT_FALSE(tip1->activeSelf());

  auto* confirm = Screen<ConfirmRestorePassword>("Confirm");
  auto* tip2 = Tip();
  int incorrect = 0;
  confirm->tip = tip2;
  confirm->pincode = Field("Pin");
  confirm->incorrectPin.AddListener([&] { ++incorrect; });
  Wake(confirm);
  confirm->SendRequest();
  EXPECT_TRUE(tip2->activeSelf());
  EXPECT_EQ(incorrect, 0);

  Settle(5);
  // Checked once at the end, for the three screens together.
  EXPECT_EQ(server.RequestCount(), 0u);
}

// ---------------------------------------------------------------- e-mail confirmation

class MailConfirmTest : public screentest::ScreensFixture {
 protected:
  // Signs in with a profile chosen by the test, so that it can set the confirmed flag. Both routes
  // are in place before the login starts, because the profile is fetched right after the token,
  // and Authorize is reached only with both answered.
  void SignIn(const std::string& profile) {
    server.Route(
        "POST", "/oauth/token",
        {.status = 200,
         .body = R"({"access_token":"acc-1","token_type":"bearer","expires_in":3600,"refresh_token":"ref-1"})"});
    server.Route("GET", "/api/users/current", {.status = 200, .body = profile});
    auto task = account->LoginUser("grant_type=password&username=ivan&password=1");
    task.Start();
    ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::Authorize; }));
    Settle(5);
  }
};

TEST_F(MailConfirmTest, IconAndButtonFollowTheConfirmedFlagOnlyWhenSignedIn) {
  auto confirmed = engine::MakeSprite("confirmed", 8, 8);
  auto nonConfirmed = engine::MakeSprite("nonConfirmed", 8, 8);
  auto* screen = Screen<MailConfirmer>("Mail");
  auto* button = engine::GameObject::Create("Btn")->AddComponent<engine::Button>();
  auto* icon = engine::GameObject::Create("Icon")->AddComponent<engine::Image>();
  screen->btn = button;
  screen->imageStatus = icon;
  screen->confirmedSVG = confirmed;
  screen->nonConfirmedSVG = nonConfirmed;
  Wake(screen);
  tw.Step();
  // The screen is awake and has run a frame, yet without a sign-in it leaves the icon empty.
  EXPECT_EQ(icon->sprite, nullptr);  // NonAuthorize: untouched

  SignIn(R"({"Username":"ivan","Email":"ivan@mail.ru","Emailconfirmed":0})");
  // The screen was woken before the sign-in, so it must be following the account and not reading
  // it once.
  EXPECT_EQ(icon->sprite, nonConfirmed);
  EXPECT_TRUE(button->interactable);

  // Not refreshed: the mark stays as it was even though the profile says confirmed.
  account->SetAccountStatus(AccountStatus::NonConfirmedAuthorize);
  // The new flag is stored in the account, but the screen does not act on it in this status.
  account->UpdateInformation(R"({"Emailconfirmed":1})");
  EXPECT_EQ(icon->sprite, nonConfirmed);
  EXPECT_TRUE(button->interactable);

  account->SetAccountStatus(AccountStatus::Authorize);
  // The status alone was changed, and the screen now takes up the flag stored before. No frame
  // runs in between, so it has to react within the call.
  EXPECT_EQ(icon->sprite, confirmed);
  EXPECT_FALSE(button->interactable);
}

// Two screens call the same address but report differently. MailConfirmer fetches the profile
// first and so makes two requests, SendMailConfirm makes one and shows a waiting popup meanwhile.
TEST_F(MailConfirmTest, ConfirmationLetterRequestsShowTheirPopups) {
  SignIn(R"({"Username":"ivan","Email":"ivan@mail.ru","Emailconfirmed":0})");
  auto* confirmer = Screen<MailConfirmer>("Mail");
  Wake(confirmer);
  auto* again = Screen<SendMailConfirm>("Again");
  Wake(again);

  server.Route("GET", "/api/users/approveemail", {.status = 200});
  popups.clear();
  size_t before = server.RequestCount();
  confirmer->SendConfirmedEmail();
  ASSERT_TRUE(RunRequests(before + 2));  // the profile again and the letter
  EXPECT_EQ(popups, (std::vector<std::string>{"SendConfirmedEmail"}));
  // Closes the popup so that it does not hold back those of the next part.
  ui::Input::BackButton();
  Settle(10);

  server.Route("GET", "/api/users/approveemail", {.status = 429, .body = "later"});
  popups.clear();
  before = server.RequestCount();
  again->SendConfirmMail();
  ASSERT_TRUE(RunRequests(before + 1));
  EXPECT_EQ(popups, (std::vector<std::string>{"TextOkeyPopup|T|M",  // the waiting popup keeps its template texts
                                              "TextOkeyPopup|Оповещение|Письмо уже отправлено, попробуй позже"}));
  // Two popups were shown but one is open, so the waiting one was closed when the answer came.
  EXPECT_EQ(OpenPopups(), (std::vector<std::string>{"TextOkeyPopup"}));
  ui::Input::BackButton();
  Settle(10);
  EXPECT_TRUE(OpenPopups().empty());

  server.Route("GET", "/api/users/approveemail", {.status = 200});
  popups.clear();
  before = server.RequestCount();
  again->SendConfirmMail();
  ASSERT_TRUE(RunRequests(before + 1));
  ASSERT_FALSE(popups.empty());
  // The first letter of this popup name is a Cyrillic С; typed in Latin it would not match. Only
  // the last popup is compared, as the waiting one may come before it.
  EXPECT_EQ(popups.back(), "СonfirmationMail|ivan@mail.ru");
  EXPECT_EQ(OpenPopups(), (std::vector<std::string>{"СonfirmationMail"}));
  ui::Input::BackButton();
  Settle(10);

  server.Route("GET", "/api/users/approveemail", {.status = 500});
  popups.clear();
  before = server.RequestCount();
  confirmer->SendConfirmedEmail();
  ASSERT_TRUE(RunRequests(before + 2));
  ASSERT_FALSE(popups.empty());
  // A 500 on this screen gives the same text as the 429 did on the other.
  EXPECT_EQ(popups.back(), "TextOkeyPopup|Оповещение|Письмо уже отправлено, попробуй позже");
}

}  // namespace
