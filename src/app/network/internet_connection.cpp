/*
 * Answers whether the device is online and holds actions back until it is. Adding an action queues
 * it and starts CheckConnection, which polls while offline and then drains the queue from the
 * front. All callers share one queue, one waiting flag and one cancellation token in the process
 * state. Init must run before actions are added, since it empties the queue and supplies the
 * token; application quit cancels that token and so ends a waiting loop.
 */
#include "app/network/internet_connection.h"

#include <memory>
#include <optional>

#include "app/shared/popup_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/process_state.h"

namespace TesmarGroup::Utiles {

namespace {

struct Entry {
  InternetConnection::Action action;
  // Stays null for entries added as a general Action, because std::function objects cannot be
  // compared with each other; Remove does not find such entries by function.
  void (*function)() = nullptr;  // set when added by function, so it can be removed
};

// The notification's waiting actions and its loop, one set per engine.
struct ConnectionState {
  std::vector<Entry> Actions;
  // True from the start of a loop until it ends, including while the actions run. Each way out of
  // CheckConnection after raising it has to lower it, or later additions would queue without a
  // loop to run them.
  bool _waitingInternet = false;
  std::optional<engine::CancellationTokenSource> _tokenSource;
  engine::CancellationToken _token;
  int _quitListener = -1;
};
ConnectionState& S() { return engine::ProcessState::Of<ConnectionState>(); }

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
  // Queued before the check starts: when online the loop runs straight away and would otherwise
  // find nothing to do.
  S().Actions.push_back(Entry{std::move(action), nullptr});
  CheckConnection(S()._token).Forget("InternetConnection.CheckConnection");
}

void InternetConnection::ConnectEvent::Add(void (*action)()) {
  S().Actions.push_back(Entry{action, action});
  CheckConnection(S()._token).Forget("InternetConnection.CheckConnection");
}

void InternetConnection::ConnectEvent::Remove(void (*action)()) {
  // Like a delegate: the last registration of that function goes.
  for (auto it = S().Actions.rbegin(); it != S().Actions.rend(); ++it) {
    if (it->function == action) {
      // A reverse iterator's base() lies one element further on, so the iterator is advanced
      // first. Removing A from A, B, A erases index 2 and leaves A, B.
      S().Actions.erase(std::next(it).base());
      return;
    }
  }
}

size_t InternetConnection::ActionCount() { return S().Actions.size(); }
bool InternetConnection::IsWaiting() { return S()._waitingInternet; }

engine::Task<void> InternetConnection::CheckConnection(engine::CancellationToken token) {
  // A loop is already active and will pick up the newly queued action, even one added by an action
  // that is running now.
  if (S()._waitingInternet) co_return;
  S()._waitingInternet = true;
  try {
    while (!IsNetworkAvailable()) {
      co_await engine::Delay(MillisecondsDelay, token);
      engine::Debug::Log("waiting");
      // Checked after each pause: if the waiting actions were all removed meanwhile, polling
      // stops, and the next addition starts a new loop.
      if (S().Actions.empty() || token.IsCancellationRequested()) {
        S()._waitingInternet = false;
        co_return;
      }
    }
  } catch (const engine::OperationCanceledException&) {
    S()._waitingInternet = false;
    co_return;
  }
  while (!S().Actions.empty()) {
    // Taken out of the list before it runs, so the action may add or remove entries without
    // disturbing this loop, and it is not run again if it throws.
    Entry entry = std::move(S().Actions.front());
    S().Actions.erase(S().Actions.begin());
    try {
      if (entry.action) entry.action();
    } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
  }
  S()._waitingInternet = false;
  S().Actions.clear();
}

void InternetConnection::Init() {
  // A fresh run: nothing waits from an earlier one.
  S().Actions.clear();
  S()._waitingInternet = false;
  UpdateToken();
  // Drops the listener of an earlier Init, so repeated calls leave a single registration; -1 means
  // none is registered.
  if (S()._quitListener >= 0) engine::Application::RemoveQuittingListener(S()._quitListener);
  S()._quitListener = engine::Application::AddQuittingListener(&InternetConnection::OnApplicationQuitting);
}

void InternetConnection::OnApplicationQuitting() {
  if (S()._tokenSource) S()._tokenSource->Cancel();
  if (S()._quitListener >= 0) engine::Application::RemoveQuittingListener(S()._quitListener);
  S()._quitListener = -1;
}

void InternetConnection::UpdateToken() {
  // The old source is cancelled before it is replaced, so a loop still holding its token stops
  // instead of waiting on a source nobody can reach.
  if (S()._tokenSource) S()._tokenSource->Cancel();
  S()._tokenSource.emplace();
  S()._token = S()._tokenSource->Token();
}

}  // namespace TesmarGroup::Utiles
