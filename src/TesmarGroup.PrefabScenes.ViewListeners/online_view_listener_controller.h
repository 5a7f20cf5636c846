#pragma once
// Like the view listener controller, for screens of the online-object store: the first open
// downloads the object behind the loading screen.
#include "TesmarGroup.PrefabScenes.ViewListeners/view_listener_controller.h"
#include "platform/engine/task.h"

namespace TesmarGroup::PrefabScenes {

class OnlineViewListenerController : public ViewListenerController {
 protected:
  void OnViewMessage(const ui::ViewMessage& message) override;

 private:
  static engine::Task<void> ActOnline(PrefabSceneViewListener listener);
};

}  // namespace TesmarGroup::PrefabScenes
