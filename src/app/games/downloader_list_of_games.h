#pragma once
// The games list: the server's catalogue, one element per game made from a template, with the
// last good answer kept for offline use. It loads again when the account's status changes.
#include <memory>
#include <string>
#include <vector>

#include "app/games/game_element.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/task.h"

namespace TesmarGroup::GameModule {

class DownloaderListOfGames : public engine::Component {
 public:
  std::string endpoint = "/api/games";
  bool isBasicAuth = false;  // Basic even when signed in
  bool isCaching = true;
  bool start = true;
  bool updateDataOnEnable = true;
  std::string elementTemplate = "Games/GameElement";
  engine::Handle<engine::GameObject> content;  // where the elements go; this object without one

  void UpdateData();
  const std::vector<engine::Handle<GameElement>>& elements() const { return _elements; }
  std::string CacheKey() const { return "DownloaderListOfGames" + endpoint; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task<void> Load();
  void Fill(const std::vector<DataGame>& games);
  std::vector<engine::Handle<GameElement>> _elements;
  bool _started = false;
  int _statusSubscription = 0;
  uint64_t _generation = 0;
};

}  // namespace TesmarGroup::GameModule
