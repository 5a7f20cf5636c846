/*
 * Keeps the application-wide values (version, product name, data path, reachability, focus and the
 * quit flag) in one State obtained through S(), which the accessors read and write directly. A
 * focus change is also passed on to the current world. Quitting has two separate steps: Quit only
 * raises the flag, and the listeners run when NotifyQuitting is called.
 */
#include <map>
#include <mutex>

#include "platform/engine/process_state.h"
#include "runtime/core/application_state.h"
#include "runtime/core/world.h"

namespace engine {

namespace {
struct State {
  std::string version = COMPANION_VERSION;
  std::string productName = "Companion";
  std::string dataPath = ".";
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  bool focused = true;
  bool quitting = false;
  std::map<int, std::function<void()>> quitListeners;
  int nextId = 0;
  std::mutex reachMutex;  // reachability is read by worker threads of hosts too
};
State& S() { return ProcessState::Of<State>(); }
}  // namespace

const std::string& Application::version() { return S().version; }
void Application::SetVersion(std::string version) { S().version = std::move(version); }
const std::string& Application::productName() { return S().productName; }
void Application::SetProductName(std::string name) { S().productName = std::move(name); }
const std::string& Application::persistentDataPath() { return S().dataPath; }
void Application::SetPersistentDataPath(std::string path) { S().dataPath = std::move(path); }

// Returns a copy made while the lock is held, so the caller holds no reference into shared state.
NetworkReachability Application::internetReachability() {
  std::lock_guard lock(S().reachMutex);
  return S().reachability;
}
void Application::SetInternetReachability(NetworkReachability value) {
  std::lock_guard lock(S().reachMutex);
  S().reachability = value;
}

bool Application::isFocused() { return S().focused; }
void Application::SetFocus(bool focused) {
  // A repeated value stops here, so the world hears of focus only when it changes.
  if (S().focused == focused) return;
  S().focused = focused;
  if (World* w = World::Current()) w->DeliverFocus(focused);
}

int Application::AddQuittingListener(std::function<void()> listener) {
  // The first id is 1. The map is ordered by id, so listeners run in the order they were added.
  int id = ++S().nextId;
  S().quitListeners.emplace(id, std::move(listener));
  return id;
}
void Application::RemoveQuittingListener(int id) { S().quitListeners.erase(id); }

void Application::Quit() { S().quitting = true; }
bool Application::isQuitting() { return S().quitting; }

}  // namespace engine

namespace runtime::ApplicationState {
void NotifyQuitting() {
  // Runs over a copy, so a listener may add or remove listeners without breaking the loop. One
  // removed during this pass still runs, and one added does not.
  auto copy = engine::S().quitListeners;
  for (auto& [id, l] : copy) {
    try {
      l();
    } catch (const std::exception& e) { engine::Debug::LogError(std::string("quit listener failed: ") + e.what()); }
  }
}
}  // namespace runtime::ApplicationState
