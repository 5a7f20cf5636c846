#pragma once
// The live element instances of a game: paused, resumed and cleared with it.
#include <vector>

#include "TesmarGroup.Runner/spawner.h"

namespace TesmarGroup::Runner {

class LevelElements : public GameService {
 public:
  engine::Handle<Spawner> spawner;

  // Drops the elements whose objects are gone first.
  const std::vector<engine::Handle<GameElement>>& GetElements();
  void DestroyAllElements();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnPause() override;
  void OnResume() override;
  void OnStopService() override { DestroyAllElements(); }

 private:
  void Add(GameElement* element) { _gameElements.emplace_back(element); }
  std::vector<engine::Handle<GameElement>> _gameElements;
  engine::Handle<Spawner> _subscribed;
  int _obstacleSub = 0, _collectableSub = 0;
};

}  // namespace TesmarGroup::Runner
