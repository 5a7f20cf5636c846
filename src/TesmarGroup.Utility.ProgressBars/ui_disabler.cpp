/*
 * Switches UI canvases off and remembers which ones, so that they alone are switched on again.
 */
#include "TesmarGroup.Utility.ProgressBars/ui_disabler.h"

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

void UIDisabler::DisableAllCanvases() {
  for (engine::Scene* scene : engine::SceneManager::loadedScenes())
    for (auto& root : scene->rootObjects())
      for (engine::Canvas* canvas : root->GetComponentsInChildren<engine::Canvas>(true)) {
        // Canvases that are already off are not remembered, otherwise EnableAllCanvases would turn
        // them on too.
        if (!canvas->enabled() || canvas->gameObject()->layer != engine::Canvas::UILayer) continue;
        canvas->SetEnabled(false);
        _canvases.emplace_back(canvas);
      }
}

void UIDisabler::EnableAllCanvases() {
  for (auto& canvas : _canvases)
    if (canvas) canvas->SetEnabled(true);
  _canvases.clear();
}
