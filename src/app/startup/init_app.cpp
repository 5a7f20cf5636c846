/*
 * Chooses the first screen by a stored preference: a nonzero value sends "LoadMain", otherwise
 * "Onboarding" is sent and 1 is stored, so the next call takes the other branch.
 */
#include "app/startup/init_app.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/player_prefs.h"
#include "platform/ui_views.h"

void InitApp::CheckFirstStart() {
  if (engine::PlayerPrefs::GetInt(FirstStartKey) != 0) {
    ui::GameEvents::Send("LoadMain");
    return;
  }
  ui::GameEvents::Send("Onboarding");
  engine::PlayerPrefs::SetInt(FirstStartKey, 1);
}

namespace {

const engine::ComponentType& kInitApp =
    engine::RegisterComponent<InitApp>("InitApp").Operation("CheckFirstStart", &InitApp::CheckFirstStart);

}  // namespace
