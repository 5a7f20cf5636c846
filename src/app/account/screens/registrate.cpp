/*
 * Creates an account from the typed name, e-mail and password and then signs in with the same name
 * and password. SendRequest validates and starts SendRoutine, which creates the user and hands
 * over to SignInAfterCreation on success. The demo path makes up its own values and runs both
 * requests in one coroutine, without a loader or on-screen messages. Both paths build the sign-in
 * body with SignInBody.
 */
#include "app/account/screens/registrate.h"

#include <chrono>
#include <exception>

#include "app/account/account.h"
#include "app/account/screens/screen_kit.h"
#include "app/account/screens/validate_email.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/ui_views.h"

using namespace AccountScreens;
using TesmarGroup::Network::Account;
using TesmarGroup::Network::NetworkConstant;
namespace CreateUserResult = TesmarGroup::Network::CreateUserResult;

namespace {

// The password grant in the order the sign-up sends it (credentials before the user's values).
std::string SignInBody(const std::string& name, const std::string& pass) {
  // The name and password must be the ones given to CreateUser, so callers keep their copies until
  // the creation has answered.
  return "grant_type=password&" + FormPair("client_id", NetworkConstant::CLIENT_ID) + "&" +
         FormPair("client_secret", NetworkConstant::CLIENT_SECRET) + "&" + FormPair("username", name) + "&" +
         FormPair("password", pass);
}

}  // namespace

void Registrate::ConfigureDemo(const platform::BuildSettings& config) {
  SetDemoAccount(config.demo_email_domain, config.demo_password);
}

// The pair is static, so one call sets it for every instance of the screen.
void Registrate::SetDemoAccount(std::string emailDomain, std::string password) {
  _demoEmailDomain = std::move(emailDomain);
  _demoPassword = std::move(password);
  // An empty password means the demo sign-up is switched off, so there is nothing to register.
  if (!_demoPassword.empty()) engine::Debug::AddSecret(_demoPassword);
}

void Registrate::OnEnable() {
  Clear(username);
  Clear(email);
  Clear(password);
  SetText(emailValid, "");
  SetActive(emailValid, false);
}

// Codes without a wording of their own keep their number in the text, so 500 reads "Неизвестная
// ошибка 500".
std::string Registrate::ResultText(int64_t result) {
  switch (result) {
    case CreateUserResult::UsernameTaken: return "Это имя уже занято";
    case CreateUserResult::UsernameNotAcceptable: return "Имя некорректного формата";
    case CreateUserResult::EmailTaken: return "Почта уже используется";
    default: return "Неизвестная ошибка " + std::to_string(result);
  }
}

void Registrate::SendRequest() {
  // Read once, so the string that passes validation is exactly the one sent.
  const std::string mail = TextOf(email);
  if (!ValidateEmail::IsValid(mail)) {
    SetText(emailValid, "Почта некорректного формата");
    SetActive(emailValid, true);
    return;
  }
  // Hides an earlier e-mail complaint before the network test, so it does not linger when that
  // test ends the attempt.
  SetActive(emailValid, false);
  if (!TesmarGroup::Utiles::InternetConnection::IsNetworkAvailableWithPopup()) return;
  StartCoroutine(SendRoutine(TextOf(username), mail, TextOf(password)), "Registrate.SendRequest");
}

engine::Task<void> Registrate::SendRoutine(std::string name, std::string mail, std::string pass) {
  WaitingPopup loader("LoaderPopup", "Выполняется регистрация...");
  bool failed = false;
  int64_t result = 0;
  // An exception only sets a flag, so this outcome also runs on to the loader's Close at the end.
  try {
    result = co_await Account::Instance()->CreateUser(name, mail, pass);
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("Registrate: ") + e.what());
    failed = true;
  }
  if (failed) {
    SetText(emailValid, "Ошибка, попробуйте ещё раз");
    SetActive(emailValid, true);
  } else if (result == 200) {
    // Not awaited: the loader closes now and the sign-in reports on its own.
    StartCoroutine(SignInAfterCreation(SignInBody(name, pass)), "Registrate.SignIn");
  } else {
    // Server refusals go to infoText, while invalid addresses and exceptions are reported in
    // emailValid.
    SetText(infoText, ResultText(result), RedErrorColor);
    SetActive(infoText, true);
  }
  loader.Close();
}

engine::Task<void> Registrate::SignInAfterCreation(std::string postData) {
  const int64_t code = co_await Account::Instance()->LoginUser(std::move(postData));
  if (code == 200)
    ui::GameEvents::Send("RegistrationSuccess");
  else
    SetActive(infoText, true);
}

void Registrate::FakeRegistrate() { StartCoroutine(FakeRegistrateRequest(), "Registrate.FakeRegistrate"); }

engine::Task<void> Registrate::FakeRegistrateRequest() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The time in whole seconds makes the account distinct: at 1700000000 the name is
  // "user1700000000" and the address starts with "1700000000@". Two calls within the same second
  // produce the same name.
  const std::string name = "user" + std::to_string(seconds);
  const std::string mail = std::to_string(seconds) + "@" + _demoEmailDomain;
  // A local copy keeps creation and sign-in on the same password even if SetDemoAccount runs while
  // the first request is pending.
  const std::string pass = _demoPassword;
  // Checked after the name and address are built because the log line quotes them.
  if (_demoEmailDomain.empty() || pass.empty()) {
    engine::Debug::Log("Can't registrate fake " + name + " " + mail);
    co_return;
  }
  const int64_t result = co_await Account::Instance()->CreateUser(name, mail, pass);
  if (result == 200)
    co_await Account::Instance()->LoginUser(SignInBody(name, pass));
  else
    engine::Debug::Log("Can't registrate fake " + name + " " + mail);
}

namespace {

const engine::ComponentType& kRegistrate = engine::RegisterComponent<Registrate>("Registrate")
                                               .Field("username", &Registrate::username)
                                               .Field("email", &Registrate::email)
                                               .Field("password", &Registrate::password)
                                               .Field("emailValid", &Registrate::emailValid)
                                               .Field("infoText", &Registrate::infoText)
                                               .Operation("SendRequest", &Registrate::SendRequest)
                                               .Operation("FakeRegistrate", &Registrate::FakeRegistrate);

}  // namespace
