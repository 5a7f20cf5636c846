/*
 * Runs the download and opening of a single game whose code is set on the component. Each enable
 * starts Setup, which asks whether the content is cached and, if so, switches to Open.
 * DownloadGame hands the work to LoadAddressableBundle, whose callbacks bring the result back into
 * gameStatus and the views, and OpenGameScene then loads the scene or reuses the one held.
 */
#include "app/games/simple_addressable_game_controller.h"

#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"
#include "app/games/game_content.h"
#include "app/shared/analytics_event_manager.h"
#include "platform/content.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"

namespace {
void Show(const engine::Handle<engine::GameObject>& object, bool value) {
  if (engine::GameObject* o = object.Get()) o->SetActive(value);
}
}  // namespace

void SimpleAddressableGameController::OnEnable() { StartCoroutine(Setup(), "game set-up " + code); }

engine::Task<void> SimpleAddressableGameController::Setup() {
  gameStatus = GameStatus::NotDownload;
  // Only a cached game switches the views here; otherwise they stay as they were.
  if (co_await TesmarGroup::GameModule::AddressablesCheckCache(code)) {
    gameStatus = GameStatus::Open;
    ChangeState(GameStatus::Open);
  }
}

// Switches views only and leaves gameStatus to the caller; Locked changes nothing.
void SimpleAddressableGameController::ChangeState(GameStatus newStatus) {
  if (newStatus == GameStatus::NotDownload) {
    Show(loadGameButton, true);
    if (engine::Button* b = dowload.Get()) {
      b->gameObject()->SetActive(true);
      // DownloadGame turns the button off, so a failed download must turn it on again to allow
      // another try.
      b->interactable = true;
    }
    Show(txtDowload, true);
    Show(startGameButton, false);
    if (engine::Slider* s = dowloadProgressor.Get()) {
      s->gameObject()->SetActive(false);
      s->set_value(0);
    }
  } else if (newStatus == GameStatus::Open) {
    Show(loadGameButton, false);
    Show(startGameButton, true);
  }
}

void SimpleAddressableGameController::DownloadGame() {
  if (_downloading || gameStatus == GameStatus::Open) return;
  _downloading = true;
  TesmarGroup::Analytics::AnalyticsEventManager::SendAnalyticsEvent("Btn_Load_" + code);
  Show(txtDowload, false);
  if (engine::Slider* s = dowloadProgressor.Get()) s->gameObject()->SetActive(true);
  if (engine::Button* b = dowload.Get()) b->interactable = false;
  // The callbacks may come after this component is destroyed, so they go through a handle and not
  // through this.
  engine::Handle<SimpleAddressableGameController> self(this);
  TesmarGroup::GameModule::LoadAddressableBundle(
      code,
      [self](bool succeeded) {
        SimpleAddressableGameController* c = self.Get();
        if (!c) return;
        // Cleared on success and failure alike, or no later press could start a download.
        c->_downloading = false;
        c->gameStatus = succeeded ? GameStatus::Open : GameStatus::NotDownload;
        c->ChangeState(c->gameStatus);
      },
      [self](float progress) {
        if (SimpleAddressableGameController* c = self.Get())
          if (engine::Slider* s = c->dowloadProgressor.Get()) s->set_value(progress);
      })
      .Forget("game download " + code);
}

void SimpleAddressableGameController::OpenGameScene() {
  if (gameStatus == GameStatus::Open) StartCoroutine(Open(), "open game " + code);
}

engine::Task<void> SimpleAddressableGameController::Open() {
  if (!_sceneData || !_sceneData->Scene()) {
    // A failed load leaves _sceneData null, so the next press tries again.
    _sceneData = co_await TesmarGroup::GameModule::LoadGameScene(code, gameName);
    if (!_sceneData) co_return;
  }
  PrefabSceneManager::LoadScene(_sceneData, false);
  TesmarGroup::Analytics::AnalyticsEventManager::SendAnalyticsEvent("Btn_Open_" + code);
}

void SimpleAddressableGameController::ClearCache() { content::Caching::ClearCache(); }

void SimpleAddressableGameController::Check() {
  // Passing the code as a parameter stores a copy in the coroutine, which outlives the temporary
  // lambda.
  [](std::string code) -> engine::Task<void> {
    try {
      engine::Debug::Log(std::to_string(co_await content::Addressables::GetDownloadSizeAsync(code)));
    } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
  }(code)
                              .Forget("game check " + code);
}
