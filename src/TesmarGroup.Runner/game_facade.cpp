/*
 * Drives all services of the loaded scenes through the game's states. An operation walks the list
 * cached by Services(), reports the new state through RunnerEvents and then raises its
 * notifications, so listeners find the services already switched. Restart is a stop pass followed
 * by StartAll.
 */
#include "TesmarGroup.Runner/game_facade.h"

#include "TesmarGroup.Runner/runner_events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace TesmarGroup::Runner {

std::vector<engine::Handle<GameService>>& GameFacade::Services() {
  if (!_collected) {
    // Set before the search, so an empty result is kept too and the scenes are not searched again.
    _collected = true;
    for (engine::Scene* scene : engine::SceneManager::loadedScenes())
      for (auto& root : scene->rootObjects())
        for (GameService* s : root->GetComponentsInChildren<GameService>(true)) _services.emplace_back(s);
  }
  return _services;
}

template <class F>
static void ForEach(std::vector<engine::Handle<GameService>>& services, F f) {
  // A handle whose service is gone yields null and is skipped; the list itself keeps its size.
  for (auto& h : services)
    if (GameService* s = h.Get()) f(*s);
}

void GameFacade::StartAll() {
  ForEach(Services(), [](GameService& s) { s.StartService(); });
  RunnerEvents::Report("state", std::string("start"));
  started.Invoke();
  Started.Invoke();
}

void GameFacade::StartGame() { StartAll(); }

void GameFacade::EndGame() {
  ForEach(Services(), [](GameService& s) { s.StopService(); });
  RunnerEvents::Report("state", std::string("gameover"));
  ended.Invoke();
  Ended.Invoke();
}

void GameFacade::Restart() {
  // Listeners of ended hear nothing of a restart; they get only started, and the reports are
  // "restart", then "start".
  ForEach(Services(), [](GameService& s) { s.StopService(); });
  RunnerEvents::Report("state", std::string("restart"));
  StartAll();
}

void GameFacade::Pause() {
  ForEach(Services(), [](GameService& s) { s.Pause(); });
  RunnerEvents::Report("state", std::string("pause"));
  paused.Invoke();
  Paused.Invoke();
}

void GameFacade::Resume() {
  ForEach(Services(), [](GameService& s) { s.Resume(); });
  RunnerEvents::Report("state", std::string("resume"));
  resumed.Invoke();
  Resumed.Invoke();
}

}  // namespace TesmarGroup::Runner
