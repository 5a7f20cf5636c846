/*
 * Keeps the list of running tasks and drives one popup from it. AddLoading picks the look when the
 * list is empty and shows it; LateUpdate drops finished tasks, then moves the bar or hides the
 * look. Both ways of removing tasks end in the same Hide once the list is empty. _shownProgress
 * holds the progress last announced, so listeners hear of changes and not of every frame.
 */
#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace TesmarGroup::LoadingScreen {

namespace {
// Null counts as finished, which keeps null pointers out of _tasks and lets the other methods
// dereference its entries unchecked. Progress must be exactly 1: a task at 0.999 goes on.
bool Finished(const std::shared_ptr<LoadingTask>& task) {
  return !task || task->IsDone() || task->GetProcent() == 1.0f;
}
}  // namespace

engine::GameObject* LoadingScreenManager::Canvas() {
  if (auto* canvas = _uiCanvas->Get()) return canvas;
  engine::GameObject* canvas = engine::Resources::Instantiate(DefaultLoadingCanvasName);
  if (!canvas) {
    // The looks still need a screen canvas to sit on.
    engine::Debug::LogError(std::string("No template ") + DefaultLoadingCanvasName + ": the looks get a plain canvas");
    canvas = engine::GameObject::Create(DefaultLoadingCanvasName);
    canvas->layer = engine::Canvas::UILayer;
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>()->sortingOrder = 1000;
  }
  // Must outlive scene changes, as the looks placed under it are reused by later showings.
  engine::DontDestroyOnLoad(canvas);
  *_uiCanvas = canvas;
  return canvas;
}

LoadingPopup* LoadingScreenManager::ChooseLook(const std::string& loadingScreenName) {
  std::string name = loadingScreenName.empty() ? DefaultLoadingPopupName : loadingScreenName;
  // Entries with an empty handle go first, so that a match below returns a usable look and a lost
  // one is made again.
  std::erase_if(_loadingPopups, [](const auto& entry) { return !entry.second; });
  for (auto& [entryName, look] : _loadingPopups)
    if (entryName == name) return look.Get();

  // An unknown name becomes the default, so the list is searched again under that name. Without
  // the second search, each unknown name would add another copy of the default look.
  if (!engine::Resources::Has(name)) name = DefaultLoadingPopupName;
  for (auto& [entryName, look] : _loadingPopups)
    if (entryName == name) return look.Get();
  engine::GameObject* object = engine::Resources::Has(name) ? engine::Resources::Instantiate(name, Canvas()) : nullptr;
  LoadingPopup* look = object ? object->GetComponentInChildren<LoadingPopup>(true) : nullptr;
  if (!look) {
    engine::Debug::LogError("No loading screen look " + name + ": the work goes on uncovered");
    if (object) engine::Object::Destroy(object);
    return nullptr;
  }
  _loadingPopups.emplace_back(name, look);
  return look;
}

void LoadingScreenManager::AddLoading(std::shared_ptr<LoadingTask> task) {
  if (Finished(task)) return;
  // A task that joins a running showing does not change the look, even if it names another. The
  // look may be null: the task is still tracked, but nothing is shown or announced.
  if (_tasks.empty()) _currentLoadingPopup = ChooseLook(task->loadingScreenName);
  _tasks.push_back(std::move(task));
  Show();
}

void LoadingScreenManager::Show() {
  auto* look = _currentLoadingPopup.Get();
  if (!look) return;
  ui::UIPopup* popup = look->Popup();
  // A look still in its hide animation is not hidden yet, but it is going away: show it again.
  if (popup && !popup->isVisible() && !popup->isShowing()) popup->Show();
  ShowProgress(SlowestProgress());
}

// Tasks at 0.3 and 0.8 give 0.3. The clamp keeps a value outside 0..1 from reaching the bar and
// the listeners.
float LoadingScreenManager::SlowestProgress() const {
  float slowest = 1;
  for (auto& task : _tasks) slowest = std::min(slowest, task->GetProcent());
  return std::clamp(slowest, 0.0f, 1.0f);
}

void LoadingScreenManager::ShowProgress(float progress) {
  auto* look = _currentLoadingPopup.Get();
  if (!look) return;
  look->SetProcent(progress);
  // Between showings _shownProgress is -1, which no clamped progress equals, so the first call of
  // a showing is announced even at 0.
  if (progress == _shownProgress) return;
  _shownProgress = progress;
  OnLoadingChanged->Invoke("show", progress);
}

void LoadingScreenManager::Hide() {
  auto* look = _currentLoadingPopup.Get();
  // This and _shownProgress are reset before the event goes out: a listener that adds a task then
  // starts a new showing, which a later reset would wipe out.
  _currentLoadingPopup.Reset();
  if (_shownProgress < 0) return;  // nothing was showing
  _shownProgress = -1;
  if (look) {
    look->SetProcent(1);
    if (auto* popup = look->Popup()) popup->Hide();
  }
  OnLoadingChanged->Invoke("hide", 1.0f);
}

void LoadingScreenManager::LateUpdate() {
  if (_tasks.empty()) return;
  std::erase_if(_tasks, Finished);
  if (_tasks.empty()) {
    Hide();
    return;
  }
  ShowProgress(SlowestProgress());
}

void LoadingScreenManager::RemoveLoading(const std::string& taskName) {
  if (_tasks.empty()) return;
  std::erase_if(_tasks, [&](const std::shared_ptr<LoadingTask>& t) { return t->TaskName == taskName; });
  if (_tasks.empty()) Hide();
}

void LoadingScreenManager::RemoveAllLoadings() {
  if (_tasks.empty()) return;
  _tasks.clear();
  Hide();
}

}  // namespace TesmarGroup::LoadingScreen

namespace {

using TesmarGroup::LoadingScreen::LoadingPopup;
using TesmarGroup::LoadingScreen::LoadingScreenManager;

const engine::ComponentType& kLoadingScreenManager =
    engine::RegisterComponent<LoadingScreenManager>("TesmarGroup.LoadingScreen.LoadingScreenManager")
        .Operation("RemoveLoading", &LoadingScreenManager::RemoveLoading)
        .Operation("RemoveAllLoadings", &LoadingScreenManager::RemoveAllLoadings);

const engine::ComponentType& kLoadingPopup =
    engine::RegisterComponent<LoadingPopup>("TesmarGroup.LoadingScreen.LoadingPopup")
        .Field("screen", &LoadingPopup::screen)
        .Field("progressBar", &LoadingPopup::progressBar);

}  // namespace
