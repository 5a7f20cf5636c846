/*
 * Builds a password-grant body from the two input fields and gives it to the account, then reports
 * the answer. Success leaves through the "LoginSuccess" game event, while a refusal stays on the
 * screen in the hint line. LoginAsync does the checks and reads the fields; LoginRoutine only
 * waits for the answer.
 */
#include "app/account/screens/login.h"

#include "app/account/account.h"
#include "app/account/screens/screen_kit.h"
#include "app/network/network_constant.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/ui_views.h"

using namespace AccountScreens;
using TesmarGroup::Network::Account;
using TesmarGroup::Network::NetworkConstant;

void Login::OnEnable() {
  Clear(username);
  Clear(password);
  // Resets both wording and colour, since a refused sign-in changes the two together.
  SetText(tip, "Введите свои данные для входа", DefaultColor);
}

void Login::LoginAsync() {
  // Tested before the fields are read, so no request body is built while offline.
  if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) {
    ShowTextOkeyPopup("Ошибка", "Нет интернет соединения");
    return;
  }
  std::string postData = "grant_type=password&" + FormPair("username", TextOf(username)) + "&" +
                         FormPair("password", TextOf(password)) + "&" +
                         FormPair("client_id", NetworkConstant::CLIENT_ID) + "&" +
                         FormPair("client_secret", NetworkConstant::CLIENT_SECRET);
  // The body moves into a by-value parameter, so the coroutine owns it for as long as it is
  // suspended.
  StartCoroutine(LoginRoutine(std::move(postData)), "Login.LoginAsync");
}

engine::Task<void> Login::LoginRoutine(std::string postData) {
  const int64_t code = co_await Account::Instance()->LoginUser(std::move(postData));
  if (code == 200) {
    ui::GameEvents::Send("LoginSuccess");
    engine::Debug::Log("Success login");
  } else {
    SetText(tip, "Неверное имя или пароль", BlackErrorColor);
    engine::Debug::Log("Failed login");
  }
}

namespace {

const engine::ComponentType& kLogin = engine::RegisterComponent<Login>("Login")
                                          .Field("username", &Login::username)
                                          .Field("password", &Login::password)
                                          .Field("tip", &Login::tip)
                                          .Operation("LoginAsync", &Login::LoginAsync);

}  // namespace
