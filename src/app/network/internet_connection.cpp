#include "app/network/internet_connection.h"

#include <memory>
#include <optional>

#include "app/startup/popup_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::Utiles {

namespace {

struct Entry {
  InternetConnection::Action action;
  void (*function)() = nullptr;  // set when added by function, so it can be removed
};

std::vector<Entry> Actions;
bool _waitingInternet = false;
std::optional<engine::CancellationTokenSource> _tokenSource;
engine::CancellationToken _token;
int _quitListener = -1;

}  // namespace

bool InternetConnection::IsNetworkAvailable() {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

bool InternetConnection::IsNetworkAvailableWithPopup() {
  if (IsNetworkAvailable()) return true;
  TesmarGroup::Popup::PopupEventArgs popup;
  popup.PopupName = "TextOkeyPopup";
  popup.Title = "Устройство не подключено к интернету";
  popup.Message = "Обновить соединение";
  popup.HideOnBackButton = true;
  TesmarGroup::Popup::PopupManager::ShowPopup(popup);
  return false;
}

void InternetConnection::ConnectEvent::Add(Action action) {
  Actions.push_back(Entry{std::move(action), nullptr});
  CheckConnection(_token).Forget("InternetConnection.CheckConnection");
}

void InternetConnection::ConnectEvent::Add(void (*action)()) {
  Actions.push_back(Entry{action, action});
  CheckConnection(_token).Forget("InternetConnection.CheckConnection");
}

void InternetConnection::ConnectEvent::Remove(void (*action)()) {
  // Like a delegate: the last registration of that function goes.
  for (auto it = Actions.rbegin(); it != Actions.rend(); ++it) {
    if (it->function == action) {
      Actions.erase(std::next(it).base());
      return;
    }
  }
}

size_t InternetConnection::ActionCount() { return Actions.size(); }
bool InternetConnection::IsWaiting() { return _waitingInternet; }

engine::Task<void> InternetConnection::CheckConnection(engine::CancellationToken token) {
  if (_waitingInternet) co_return;
  _waitingInternet = true;
  try {
    while (!IsNetworkAvailable()) {
      co_await engine::Delay(MillisecondsDelay, token);
      engine::Debug::Log("waiting");
      if (Actions.empty() || token.IsCancellationRequested()) {
        _waitingInternet = false;
        co_return;
      }
    }
  } catch (const engine::OperationCanceledException&) {
    _waitingInternet = false;
    co_return;
  }
  while (!Actions.empty()) {
    Entry entry = std::move(Actions.front());
    Actions.erase(Actions.begin());
    try {
      if (entry.action) entry.action();
    } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
  }
  _waitingInternet = false;
  Actions.clear();
}

void InternetConnection::Init() {
  // A fresh run: nothing waits from an earlier one.
  Actions.clear();
  _waitingInternet = false;
  UpdateToken();
  if (_quitListener >= 0) engine::Application::RemoveQuittingListener(_quitListener);
  _quitListener = engine::Application::AddQuittingListener(&InternetConnection::OnApplicationQuitting);
}

void InternetConnection::OnApplicationQuitting() {
  if (_tokenSource) _tokenSource->Cancel();
  if (_quitListener >= 0) engine::Application::RemoveQuittingListener(_quitListener);
  _quitListener = -1;
}

void InternetConnection::UpdateToken() {
  if (_tokenSource) _tokenSource->Cancel();
  _tokenSource.emplace();
  _token = _tokenSource->Token();
}

}  // namespace TesmarGroup::Utiles
