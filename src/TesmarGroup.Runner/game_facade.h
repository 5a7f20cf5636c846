#pragma once
// Starts, ends, restarts, pauses and resumes every game service of the loaded scenes at once.
#include <vector>

#include "TesmarGroup.Runner/game_service.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"

namespace TesmarGroup::Runner {

class GameFacade : public engine::Component {
 public:
  engine::UnityEvent<> started, ended, paused, resumed;
  // The same notifications for code.
  engine::Event<> Started, Ended, Paused, Resumed;

  void StartGame();
  void EndGame();
  void Restart();
  void Pause();
  void Resume();

 private:
  // Collected at the first operation and kept: services made later are never driven.
  std::vector<engine::Handle<GameService>>& Services();
  void StartAll();
  std::vector<engine::Handle<GameService>> _services;
  bool _collected = false;
};

}  // namespace TesmarGroup::Runner
