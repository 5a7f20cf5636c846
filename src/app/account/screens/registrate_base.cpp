/*
 * Runs a sign-up that asks only for a name. CreateAsync hides the button, checks the connection
 * and starts CreateRoutine, which wraps the overridable CreateAccount step in a waiting popup and
 * turns its exceptions into messages. The button and the error line share one screen state, which
 * OnEnable and CheckLenght reset.
 */
#include "app/account/screens/registrate_base.h"

#include <exception>

#include "app/account/screens/screen_kit.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

using namespace AccountScreens;

void RegistrateBase::OnEnable() {
  Clear(username);
  SetActive(login, true);
  SetActive(networkError, false);
}

// The text itself is not looked at: a change of any length clears the error and brings the button
// back, which is how the user gets to retry after a failure.
void RegistrateBase::CheckLenght(const std::string&) {
  SetActive(networkError, false);
  SetActive(login, true);
}

void RegistrateBase::CreateAsync() {
  // Set before the connection test, so an offline attempt counts as a try too.
  _tryLogin = true;
  SetActive(login, false);
  if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) {
    SetText(networkError, "Нет интернет соединения", RedErrorColor);
    SetActive(networkError, true);
    engine::Debug::Log("No internet");
    return;
  }
  StartCoroutine(CreateRoutine(TextOf(username)), "RegistrateBase.CreateAsync");
}

// Completes at once without an error, so with this default the routine just opens and closes the
// popup.
engine::Task<void> RegistrateBase::CreateAccount(std::string) { co_return; }

engine::Task<void> RegistrateBase::CreateRoutine(std::string name) {
  WaitingPopup processing("PopupProcessing", "Выполняется регистрация...");
  bool failed = false;
  try {
    co_await CreateAccount(std::move(name));
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("RegistrateBase: ") + e.what());
    failed = true;
  }
  // Closed before the error popup is shown, so the two do not overlap.
  processing.Close();
  if (failed) {
    ShowTextOkeyPopup("Ошибка", "Неудалось создасть аккаунт, попробуй ещё раз");
    SetText(networkError, "Ошибка при регистрации", RedErrorColor);
    SetActive(networkError, true);
    // Hidden again because typing during the request may have brought the button back through
    // CheckLenght.
    SetActive(login, false);
  }
}

namespace {

const engine::ComponentType& kRegistrateBase = engine::RegisterComponent<RegistrateBase>("RegistrateBase")
                                                   .Field("username", &RegistrateBase::username)
                                                   .Field("usernameProcImage", &RegistrateBase::usernameProcImage)
                                                   .Field("networkError", &RegistrateBase::networkError)
                                                   .Field("OnLogin", &RegistrateBase::OnLogin)
                                                   .Operation("CreateAsync", &RegistrateBase::CreateAsync)
                                                   .Operation("CheckLenght", &RegistrateBase::CheckLenght);

}  // namespace
