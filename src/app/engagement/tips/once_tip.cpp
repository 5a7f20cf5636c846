/*
 * Fires an event the first time a named tip is created, and destroys an object after a real-time
 * delay. OnceTip keeps its mark in the stored settings under Name, and ShowTip bypasses that mark.
 * Suicide starts a detached wait, and its OnDestroy activates the follow-up tip.
 */
#include "app/engagement/tips/once_tip.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/task.h"

void OnceTip::Awake() {
  if (engine::PlayerPrefs::GetString(Name) == "Showed") return;
  // Marked before the event, so a second tip with the same Name created by a listener stays
  // silent.
  engine::PlayerPrefs::SetString(Name, "Showed");
  show.Invoke();
}

namespace {
engine::Task<void> DestroyLater(engine::Handle<engine::GameObject> object, double seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  // The wait is detached, so the object may already have been destroyed by something else.
  if (object) engine::Object::Destroy(object.Get());
}
}  // namespace

void Suicide::Start() { DestroyLater(engine::Handle<engine::GameObject>(gameObject()), _delay).Forget("Suicide"); }

void Suicide::OnDestroy() {
  // Runs however the object came to be destroyed, not only after the delay.
  if (_scanTip) _scanTip->SetActive(true);
}

namespace {
const engine::ComponentType& kOnceTip = engine::RegisterComponent<OnceTip>("OnceTip")
                                            .Field("Name", &OnceTip::Name)
                                            .Field("show", &OnceTip::show)
                                            .Operation("ShowTip", &OnceTip::ShowTip);
const engine::ComponentType& kSuicide = engine::RegisterComponent<Suicide>("Suicide")
                                            .Field("_delay", &Suicide::_delay)
                                            .Field("_scanTip", &Suicide::_scanTip);
}  // namespace
