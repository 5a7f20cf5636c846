#pragma once
// One game in the games list: locked, to download (with a progress bar) or open, with its best
// score on this device.
#include <memory>

#include "TesmarGroup.PrefabScenes/custom_scene.h"
#include "app/content/ui_element.h"
#include "app/games/data_game.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::GameModule {

class GameElement : public UIElement<DataGame> {
 public:
  enum class GameStatus { Locked = 0, NotDownload = 1, Open = 2 };

  engine::Handle<engine::Text> gameName, gameRecord, gameDescription, gameDescriptionLock;
  engine::Handle<engine::Image> previewImage;
  engine::Handle<engine::GameObject> gameButtonLock, startGameButton, loadGameButton, locked, txtDowload;
  engine::Handle<engine::Button> dowload;
  engine::Handle<engine::Slider> dowloadProgressor;

  GameStatus gameStatus = GameStatus::Locked;
  int record = 0;

  // Does nothing without a game. The element takes the game's code as its name.
  void Initialize(std::shared_ptr<DataGame> dataGame) override;
  void DataUpdate(std::shared_ptr<DataGame> dataGame);
  const std::shared_ptr<DataGame>& GetDataGame() const { return _dataGame; }

  // A press while a download runs is ignored.
  void DownloadGame();
  void OpenGameScene();
  void ChangeState(GameStatus newStatus);
  void UnloadAsset();
  void DeleteElement() override;
  void ClearCache();
  void Check();
  bool downloading() const { return _downloading; }

  void OnEnable() override;

  // The stored best score's key: the game's code followed by "Record".
  static std::string RecordKey(const std::string& code) { return code + "Record"; }

 private:
  engine::Task<void> SetupInfo();
  void UpdateRecord();
  engine::Task<void> Open();
  void ShowPicture();
  std::shared_ptr<DataGame> _dataGame;
  CustomScenePtr _sceneData;
  bool _downloading = false;
  bool _opening = false;
};

}  // namespace TesmarGroup::GameModule
