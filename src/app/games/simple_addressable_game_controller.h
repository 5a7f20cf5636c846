/*
 * Declares a component that keeps its download state and its opened scene between presses, with
 * the views and the game's code supplied from outside.
 */
#pragma once
// A launcher for one game fixed at design time: download it, then open it.
#include <string>

#include "TesmarGroup.PrefabScenes/custom_scene.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class SimpleAddressableGameController : public engine::Component {
 public:
  // Nothing in this class sets Locked, and ChangeState ignores it.
  enum class GameStatus { Locked = 0, NotDownload = 1, Open = 2 };

  std::string code, gameName;
  engine::Handle<engine::GameObject> startGameButton, loadGameButton, txtDowload;
  engine::Handle<engine::Button> dowload;
  engine::Handle<engine::Slider> dowloadProgressor;
  GameStatus gameStatus = GameStatus::NotDownload;

  void DownloadGame();
  void OpenGameScene();
  void ChangeState(GameStatus newStatus);
  void UnloadAsset() { _sceneData.reset(); }
  void ClearCache();
  void Check();

  void OnEnable() override;

 private:
  engine::Task<void> Setup();
  engine::Task<void> Open();
  // Kept after opening so that the next press can show the same scene without loading it.
  CustomScenePtr _sceneData;
  bool _downloading = false;
};
