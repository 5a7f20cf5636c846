// The screens against the reference server: sign-up, a taken name, password recovery with the
// pin from the server's outbox, sign-in with the new password, and the demo sign-up.
#include <filesystem>
#include <fstream>
#include <random>

#include "app/account/screens/confirm_restore_password.h"
#include "app/account/screens/login.h"
#include "app/account/screens/registrate.h"
#include "app/account/screens/require_restore_password.h"
#include "app/account/screens/restore_password.h"
#include "devserver/server.h"
#include "runtime/config/config.h"
#include "tests/app/account_screens/screens_test_kit.h"

namespace fs = std::filesystem;

namespace {

// Two random numbers in the name keep runs at the same time from sharing a folder.
fs::path FreshFolder() {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("screens-e2e-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  return dir;
}

// Started before the world, which needs its address and CA.
struct ReferenceServer {
  // The options are built in a lambda that reads folder, which works because folder is declared,
  // and so constructed, before server. The app config is taken from the running server, written to
  // a file and read back through LoadConfig, which gives the tests their host and CA file.
  ReferenceServer()
      : folder(FreshFolder()), server([this] {
          devserver::ServerOptions o;
          o.dataDir = folder / "server";
          o.passwordIterations = 1000;  // the hashes' strength is not what is tested here
          return o;
        }()) {
    server.Start();
    const fs::path file = folder / "app.json";
    std::ofstream(file) << server.AppConfig().dump();
    config = runtime::LoadConfig(file);
  }
  // The server stops before its data folder is deleted. The error_code overload keeps a failed
  // deletion from throwing out of the destructor.
  ~ReferenceServer() {
    server.Stop();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  screentest::ServerEndpoint Endpoint() const { return {config.api_host, config.ca_file}; }

  // The pin of the newest recovery mail.
  std::string LastPin() const {
    // Newest means the greatest path, so this relies on mail names that sort in the order they
    // were written. With no recovery mail, or no "pin" member in it, the result is an empty
    // string.
    fs::path newest;
    for (auto& entry : fs::directory_iterator(server.OutboxDir())) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with("-restore-pin.json") && (newest.empty() || entry.path() > newest)) newest = entry.path();
    }
    if (newest.empty()) return {};
    std::ifstream in(newest);
    return nlohmann::json::parse(in).value("pin", std::string());
  }

  fs::path folder;
  devserver::Server server;
  runtime::Config config;
};

// The order of the bases matters: ReferenceServer is built first, so Endpoint() is ready for the
// ScreensWorld constructor, and it is destroyed last, so the server outlives the world that talks
// to it.
class ScreensEndToEnd : public ReferenceServer, public screentest::ScreensWorld {
 protected:
  ScreensEndToEnd() : ScreensWorld(Endpoint()) {
    // The ScreensWorld constructor has already put fixed test values into these classes. The
    // server's own config has to follow it and come before StartAccount, so that the account
    // starts with matching settings.
    TesmarGroup::Network::NetworkConstant::Init(config);
    TesmarGroup::Utiles::PlayerPrefsEncrypter::Init(config);
    Registrate::ConfigureDemo(config);
    StartAccount();
  }

  template <class T>
  T* Open(T* screen) {
    Wake(screen);
    return screen;
  }
  bool SignedInAs(const std::string& name) const {
    return account->GetAccountStatus() == AccountStatus::Authorize && account->GetUserInformation() &&
           account->GetUserInformation()->Username() == name;
  }
};

TEST_F(ScreensEndToEnd, SignUpRecoverThePasswordAndSignInWithTheNewOne) {
  // Sign-up, then the sign-in it starts, then the profile with the bearer token.
  auto* signUp = Screen<Registrate>("SignUp");
  signUp->username = Field("Name");
  signUp->email = Field("Mail");
  signUp->password = Field("Pass");
  signUp->emailValid = Label("EmailValid");
  signUp->infoText = Label("Info");
  Open(signUp);
  // Typed only after the screen is awake, because waking it empties its fields.
  signUp->username->SetTextWithoutNotify("ivan_e2e");
  signUp->email->SetTextWithoutNotify("ivan.e2e@mail.ru");
  signUp->password->SetTextWithoutNotify("first-pass1");
  signUp->SendRequest();
  ASSERT_TRUE(Run([&] { return Sent("RegistrationSuccess") && SignedInAs("ivan_e2e"); }, 6000));
  EXPECT_EQ(account->GetUserInformation()->Email(), "ivan.e2e@mail.ru");

  // The same name again: the server's 422 comes out as the taken-name text.
  signUp->email->SetTextWithoutNotify("other@mail.ru");
  // The name field still holds "ivan_e2e" and only the address has changed, so the name is the one
  // conflict left.
  signUp->SendRequest();
  ASSERT_TRUE(Run([&] { return signUp->infoText->text == "Это имя уже занято"; }, 6000));

  account->Logout();
  ASSERT_EQ(account->GetAccountStatus(), AccountStatus::NonAuthorize);
  // Sent searches the whole record, so the sign-up's events are dropped before recovery is judged
  // by it.
  gameEvents.clear();

  // Recovery, step 1.
  auto* require = Screen<RequireRestorePassword>("Require");
  require->email = Field("RestoreMail");
  require->tip = engine::GameObject::Create("Tip1");
  Open(require);
  require->email->SetTextWithoutNotify("ivan.e2e@mail.ru");
  require->SendRequest();
  ASSERT_TRUE(Run([&] { return Sent("RequireRestoreSuccess"); }, 6000));
  const std::string pin = LastPin();
  // Stops here if no mail was found, since LastPin then returns an empty string.
  ASSERT_EQ(pin.size(), 6u);

  // Step 2: a wrong code first.
  auto* confirm = Screen<ConfirmRestorePassword>("Confirm");
  confirm->email = Label("ShownMail");
  confirm->pincode = Field("Pin");
  confirm->tip = engine::GameObject::Create("Tip2");
  int incorrect = 0;
  confirm->incorrectPin.AddListener([&] { ++incorrect; });
  Open(confirm);
  // The address was typed only on the previous screen, so this one has to take it over from there.
  EXPECT_EQ(confirm->email->text, "ivan.e2e@mail.ru");
  // The wrong code must differ from the real one even when the server happens to draw "000000"; in
  // that case "111111" is sent.
  confirm->pincode->SetTextWithoutNotify(pin == "000000" ? "111111" : "000000");
  confirm->SendRequest();
  ASSERT_TRUE(Run([&] { return incorrect == 1; }, 6000));
  confirm->pincode->SetTextWithoutNotify(pin);
  confirm->SendRequest();
  ASSERT_TRUE(Run([&] { return Sent("ConfirmRestore"); }, 6000));

  // Step 3.
  auto* restore = Screen<RestorePassword>("Restore");
  restore->password = Field("NewPass");
  restore->passwordConfirm = Field("NewPassAgain");
  restore->tip = Label("Tip3");
  Open(restore);
  restore->password->SetTextWithoutNotify("second-pass2");
  restore->passwordConfirm->SetTextWithoutNotify("second-pass2");
  restore->SendRequest();
  ASSERT_TRUE(Run([&] { return Sent("RestoreSuc"); }, 6000));

  // The old password is refused, the new one signs in.
  auto* login = Screen<Login>("Login");
  login->username = Field("LoginName");
  login->password = Field("LoginPass");
  login->tip = Label("LoginTip");
  Open(login);
  login->username->SetTextWithoutNotify("ivan_e2e");
  login->password->SetTextWithoutNotify("first-pass1");
  login->LoginAsync();
  ASSERT_TRUE(Run([&] { return login->tip->text == "Неверное имя или пароль"; }, 6000));
  login->password->SetTextWithoutNotify("second-pass2");
  login->LoginAsync();
  // The success event alone does not show that the profile has arrived, so both are awaited.
  ASSERT_TRUE(Run([&] { return Sent("LoginSuccess") && SignedInAs("ivan_e2e"); }, 6000));

  // The log is not cleared in this test, so the search covers each step from sign-up to the last
  // sign-in. The pin's length was asserted earlier; an empty pin would be found in any line.
  for (auto& line : log) {
    EXPECT_EQ(line.find("second-pass2"), std::string::npos) << line;
    EXPECT_EQ(line.find(pin), std::string::npos) << line;
  }
}

TEST_F(ScreensEndToEnd, DemoSignUpEndsSignedIn) {
  ASSERT_FALSE(config.demo_email_domain.empty());
  // No fields or labels are attached: the demo sign-up has to work without them.
  auto* signUp = Screen<Registrate>("SignUp");
  Open(signUp);
  signUp->FakeRegistrate();
  ASSERT_TRUE(Run([&] { return account->GetAccountStatus() == AccountStatus::Authorize; }, 6000));
  const std::string& name = account->GetUserInformation()->Username();
  EXPECT_EQ(name.rfind("user", 0), 0u) << name;
  // Skips the four letters of "user": the name "user123" must come with the address "123@" plus
  // the demo domain.
  EXPECT_EQ(account->GetUserInformation()->Email(), name.substr(4) + "@" + config.demo_email_domain);
}

}  // namespace
