/*
 * Drives one entry of the games list from its DataGame: texts, picture, best score, download and
 * opening. DataUpdate stores the game and starts SetupInfo, which moves an unlocked game to
 * NotDownload and then, if its content is cached, to Open. DownloadGame and OpenGameScene act only
 * in the matching gameStatus, and _downloading and _opening turn away a second press. ChangeState
 * only switches the views and never writes gameStatus, so its callers keep the two in step.
 */
#include "app/games/game_element.h"

#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"
#include "app/games/game_content.h"
#include "app/missions/mission_controller.h"
#include "app/missions/mission_game_checker.h"
#include "app/shared/analytics_event_manager.h"
#include "platform/content.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"

namespace TesmarGroup::GameModule {

namespace {
// A handle that gives no object is skipped, so a template may leave some of the controls unset.
void Show(const engine::Handle<engine::GameObject>& object, bool value) {
  if (engine::GameObject* o = object.Get()) o->SetActive(value);
}
template <class T>
void ShowOwner(const engine::Handle<T>& component, bool value) {
  // Switches the whole object that carries the component, not just the component.
  if (T* c = component.Get()) c->gameObject()->SetActive(value);
}
void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->SetText(text);
}
}  // namespace

void GameElement::Initialize(std::shared_ptr<DataGame> dataGame) {
  if (!dataGame) return;
  gameObject()->set_name(dataGame->Code());
  DataUpdate(std::move(dataGame));
}

// The game must not be null, since its code is read straight away; Initialize checks this before
// calling.
void GameElement::DataUpdate(std::shared_ptr<DataGame> dataGame) {
  _dataGame = std::move(dataGame);
  StartCoroutine(SetupInfo(), "game set-up " + _dataGame->Code());
  UpdateRecord();
  ChangeState(gameStatus);
}

engine::Task<void> GameElement::SetupInfo() {
  // The local reference keeps this game alive over the wait and lets the check below notice that
  // the element has since been given another one.
  std::shared_ptr<DataGame> game = _dataGame;
  SetText(gameName, game->GameName());
  SetText(gameDescription, game->Description());
  SetText(gameRecord, std::to_string(game->Record()));
  ShowPicture();
  if (!game->Status()) co_return;
  // Set before the wait, so a download can already be started while the cache check is running.
  gameStatus = GameStatus::NotDownload;
  const bool cached = co_await game->AddressablesCheckCache();
  // A late answer is dropped if the game has changed or a download has begun, because that
  // download's callback will set the state itself.
  if (cached && game == _dataGame && !_downloading) {
    gameStatus = GameStatus::Open;
    ChangeState(GameStatus::Open);
  }
}

void GameElement::ShowPicture() {
  try {
    OnlineSpriteResource& picture =
        _dataGame->Status() ? _dataGame->SpriteResourcePreview() : _dataGame->SpriteResourceLock();
    // The callback holds a handle to the image and not the element, so it can run after the
    // element is gone.
    engine::Handle<engine::Image> image = previewImage;
    picture.GetResource([image](engine::SpritePtr sprite) {
      if (sprite && image) image->sprite = sprite;
    });
  } catch (const std::exception&) { engine::Debug::Log("ERROR"); }
}

void GameElement::UpdateRecord() {
  if (!_dataGame) return;
  const std::string key = RecordKey(_dataGame->Code());
  record = _dataGame->Record();
  const int stored = engine::PlayerPrefs::GetInt(key, 0);
  // The higher score wins: 50 from the catalogue over a stored 30 writes 50, while a stored 80 is
  // kept and becomes record.
  if (stored < record)
    engine::PlayerPrefs::SetInt(key, record);
  else
    record = stored;
  SetText(gameRecord, std::to_string(engine::PlayerPrefs::GetInt(key, 0)));
}

void GameElement::OnEnable() {
  if (_dataGame) UpdateRecord();
}

void GameElement::ChangeState(GameStatus newStatus) {
  switch (newStatus) {
    case GameStatus::Locked:
      Show(locked, true);
      Show(gameButtonLock, true);
      if (_dataGame) SetText(gameDescriptionLock, _dataGame->DescriptionLock());
      ShowOwner(gameDescriptionLock, true);
      break;
    case GameStatus::NotDownload:
      ShowOwner(gameName, true);
      ShowOwner(gameDescription, true);
      Show(loadGameButton, true);
      ShowOwner(dowload, true);
      Show(txtDowload, true);
      Show(locked, false);
      Show(gameButtonLock, false);
      Show(startGameButton, false);
      ShowOwner(dowloadProgressor, false);
      // Undoes what DownloadGame did to the button and the bar, so a failed download can be tried
      // again from the start.
      if (engine::Button* b = dowload.Get()) b->interactable = true;
      if (engine::Slider* s = dowloadProgressor.Get()) s->set_value(0);
      break;
    case GameStatus::Open:
      Show(startGameButton, true);
      ShowOwner(gameName, true);
      ShowOwner(gameDescription, true);
      Show(locked, false);
      Show(loadGameButton, false);
      Show(gameButtonLock, false);
      break;
  }
}

void GameElement::DownloadGame() {
  if (!_dataGame || _downloading || gameStatus != GameStatus::NotDownload) return;
  _downloading = true;
  const std::string code = _dataGame->Code();
  Analytics::AnalyticsEventManager::SendAnalyticsEvent("Btn_Load_" + code);
  Show(txtDowload, false);
  ShowOwner(dowloadProgressor, true);
  if (engine::Button* b = dowload.Get()) b->interactable = false;
  // The download can outlast the element, so both callbacks look it up through a handle on each
  // call and do nothing once it is gone.
  engine::Handle<GameElement> self(this);
  _dataGame->LoadAddressableBundle(
      [self](bool succeeded) {
        GameElement* element = self.Get();
        if (!element) return;
        element->_downloading = false;
        element->gameStatus = succeeded ? GameStatus::Open : GameStatus::NotDownload;
        element->ChangeState(element->gameStatus);
      },
      [self](float progress) {
        if (GameElement* element = self.Get())
          if (engine::Slider* s = element->dowloadProgressor.Get()) s->set_value(progress);
      });
}

void GameElement::OpenGameScene() {
  if (!_dataGame || _opening || gameStatus != GameStatus::Open) return;
  StartCoroutine(Open(), "open game " + _dataGame->Code());
}

engine::Task<void> GameElement::Open() {
  _opening = true;
  std::shared_ptr<DataGame> game = _dataGame;
  // A scene that is still alive from an earlier opening is reused; the template is loaded again
  // after UnloadAsset or once Scene() is empty.
  if (!_sceneData || !_sceneData->Scene()) {
    CustomScenePtr scene = co_await LoadGameScene(game->Code(), game->GameName());
    if (!scene) {
      _opening = false;
      co_return;
    }
    _sceneData = std::move(scene);
  }
  PrefabSceneManager::LoadScene(_sceneData, false);
  Analytics::AnalyticsEventManager::SendAnalyticsEvent("Btn_Open_" + game->Code());
  // A missing key reads as 0, so the mission is reported until a non-zero value is stored under
  // it.
  if (engine::PlayerPrefs::GetInt(MissionGameChecker::MissionKey, 0) == 0)
    MissionController::CompleteMission(MissionGameChecker::MissionKey);
  _opening = false;
}

// Gives up only this element's reference to the scene; the next opening loads the template again.
void GameElement::UnloadAsset() { _sceneData.reset(); }

void GameElement::DeleteElement() {
  UnloadAsset();
  engine::Object::Destroy(gameObject());
}

void GameElement::ClearCache() { content::Caching::ClearCache(); }

void GameElement::Check() {
  if (!_dataGame) return;
  const std::string code = _dataGame->Code();
  // The code is a parameter and not a capture: the coroutine keeps copies of its parameters, while
  // captures would end with the temporary lambda at its first wait.
  [](std::string code) -> engine::Task<void> {
    try {
      const int64_t size = co_await content::Addressables::GetDownloadSizeAsync(code);
      engine::Debug::Log(std::to_string(size));
    } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
  }(code)
                              .Forget("game check " + code);
}

}  // namespace TesmarGroup::GameModule
