/*
 * Shows tutorial popups in list order, one per call, and keeps progress in stored keys.
 * ShowTutorial starts a detached coroutine for the first popup without a key; SkipTutorial marks
 * the rest, and ResetPrefs clears the marks and begins again. Only a key's presence is tested, so
 * both mark values count alike.
 */
#include "app/engagement/tutorials/invoke_tutorials.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/task.h"
#include "platform/ui_views.h"

namespace TesmarGroup::Utiles::Tutorial {

namespace {
// The name is passed by value, so the coroutine has its own copy if the list entry goes away
// during the wait.
engine::Task<void> ShowLater(std::string popupName, float delay) {
  if (delay > 0) co_await engine::WaitForSecondsRealtime(delay);
  ui::UIPopup* popup = ui::UIPopup::GetPopup(popupName);
  if (!popup) {
    engine::Debug::LogError("Tutorial popup " + popupName + " is not in the popup database");
    co_return;
  }
  popup->hideOnBackButton = true;
  popup->Show();
}
}  // namespace

void TutorialPopup::ShowPopup(float delay) const { ShowLater(popupName, delay).Forget("tutorial " + popupName); }

void InvokeTutorials::ShowTutorial(float delay) {
  for (const TutorialPopup& t : tutorials) {
    if (engine::PlayerPrefs::HasKey(KeyOf(t))) continue;
    t.ShowPopup(delay);
    // Marked now, while the popup may still be waiting. With popups A and B, a second call during
    // A's delay goes on to B, and a third shows nothing.
    engine::PlayerPrefs::SetString(KeyOf(t), "Showed");
    return;
  }
}

void InvokeTutorials::SkipTutorial() {
  // Existing marks are left alone, so popups already shown keep "Showed".
  for (const TutorialPopup& t : tutorials)
    if (!engine::PlayerPrefs::HasKey(KeyOf(t))) engine::PlayerPrefs::SetString(KeyOf(t), "Skipped");
}

void InvokeTutorials::ResetPrefs() {
  // All the keys go before ShowTutorial runs, which therefore picks the first entry. Entries with
  // the same popupName share one mark.
  for (const TutorialPopup& t : tutorials) engine::PlayerPrefs::DeleteKey(KeyOf(t));
  ShowTutorial(0);
}

}  // namespace TesmarGroup::Utiles::Tutorial

namespace {
using TesmarGroup::Utiles::Tutorial::InvokeTutorials;
const engine::ComponentType& kInvokeTutorials =
    engine::RegisterComponent<InvokeTutorials>("TesmarGroup.Utiles.Tutorial.InvokeTutorials")
        .Field("tutorials", &InvokeTutorials::tutorials)
        .Operation("ShowTutorial", &InvokeTutorials::ShowTutorial)
        .Operation("SkipTutorial", &InvokeTutorials::SkipTutorial)
        .Operation("ResetPrefs", &InvokeTutorials::ResetPrefs);
}  // namespace
