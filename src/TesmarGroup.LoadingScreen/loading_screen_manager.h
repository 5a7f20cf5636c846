#pragma once
// The process-wide loading screen. Work that needs the UI covered adds a loading task; the
// first task of a showing chooses the look, the bar follows the slowest task, and the look
// hides when the last task has finished or was removed. Looks are templates of the packaged
// resources, instantiated once under the canvas template and reused.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TesmarGroup.LoadingScreen/loading_popup.h"
#include "TesmarGroup.LoadingScreen/loading_task.h"
#include "TesmarGroup.Utility/singleton.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/process_state.h"

namespace TesmarGroup::LoadingScreen {

class LoadingScreenManager : public TesmarGroup::Utiles::Singleton<LoadingScreenManager> {
 public:
  static constexpr const char* FullName = "TesmarGroup.LoadingScreen.LoadingScreenManager";
  static constexpr const char* DefaultLoadingPopupName = "LoadingScreen";
  static constexpr const char* DefaultLoadingCanvasName = "LoadingScreenCanvas";
  using Loading = FuncLoadingTask::Loading;

  // What the screen shows: action "show" (also when the shown progress changes) or "hide",
  // with the progress shown (0..1). Hosts write it to their trace.
  static inline engine::Static<engine::Event<const std::string&, float>> OnLoadingChanged;

  // A task that is done or at progress 1 when added is ignored.
  void AddLoading(std::shared_ptr<LoadingTask> task);
  void RemoveLoading(const std::string& taskName);
  void RemoveAllLoadings();

  // Whether tasks keep the screen up.
  bool isShowing() const { return !_tasks.empty(); }
  const std::vector<std::shared_ptr<LoadingTask>>& tasks() const { return _tasks; }
  LoadingPopup* currentLoadingPopup() const { return _currentLoadingPopup.Get(); }

  // After the frame's other updates: finished tasks leave and the bar follows the slowest.
  void LateUpdate() override;

 protected:
  void OnAwake() override { _tasks.reserve(5); }

 private:
  LoadingPopup* ChooseLook(const std::string& loadingScreenName);
  engine::GameObject* Canvas();
  void Show();
  void Hide();
  void ShowProgress(float progress);
  float SlowestProgress() const;

  static inline engine::Static<engine::Handle<engine::GameObject>> _uiCanvas;
  std::vector<std::shared_ptr<LoadingTask>> _tasks;
  std::vector<std::pair<std::string, engine::Handle<LoadingPopup>>> _loadingPopups;
  engine::Handle<LoadingPopup> _currentLoadingPopup;
  float _shownProgress = -1;  // -1: nothing showing
};

}  // namespace TesmarGroup::LoadingScreen
