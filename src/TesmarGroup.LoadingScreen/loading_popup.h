#pragma once
// The component of a loading-screen look: its popup and the progress bar it shows.
#include "TesmarGroup.Utility.ProgressBars/progress_bar.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/ui_views.h"

namespace TesmarGroup::LoadingScreen {

class LoadingPopup : public engine::Component {
 public:
  engine::Handle<ui::UIPopup> screen;
  engine::Handle<ProgressBar> progressBar;  // may be absent

  float Procent() const { return progressBar ? progressBar->Procent() : 0.0f; }
  void SetProcent(float value) {
    if (progressBar) progressBar->SetProcent(value);
  }
  ui::UIPopup* Popup() const { return screen.Get(); }
};

}  // namespace TesmarGroup::LoadingScreen
