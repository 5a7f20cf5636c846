/*
 * Passes one on/off state to the waiting popups. The show and hide operations go through SetState,
 * which stores the value and raises a shared event. Instances with isPopup set subscribe to it in
 * OnEnable and answer in ChangeState, so an instance without a popup of its own can switch those
 * of others.
 */
#include "app/startup/popu_loader_helper.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/process_state.h"

engine::Event<bool>& PopuLoaderHelper::UpdateState() {
  struct Updates {
    engine::Event<bool> event;
  };
  return engine::ProcessState::Of<Updates>().event;
}

void PopuLoaderHelper::SetState(bool value) {
  // Stored before the event is raised, so a subscriber that calls State() reads the new value.
  state = value;
  if (UpdateState().subscriberCount() > 0) UpdateState().Invoke(value);
}

void PopuLoaderHelper::ShowLoaderPopup() {
  engine::Debug::Log("SHOW");
  SetState(true);
}

void PopuLoaderHelper::HideLoaderPopup() {
  engine::Debug::Log("HIDE");
  SetState(false);
}

void PopuLoaderHelper::ChangeState(bool newState) {
  if (!popupLoader) return;
  if (newState)
    popupLoader->Show();
  else
    popupLoader->Hide();
}

void PopuLoaderHelper::OnEnable() {
  // The flag is read only at this moment: setting it later subscribes nothing until the next
  // enabling.
  if (!isPopup) return;
  engine::Handle<PopuLoaderHelper> self(this);
  UpdateState().Subscribe(this, [self](bool value) {
    // The handle is tested because the callback may be called when the instance is gone.
    if (self) self->ChangeState(value);
  });
}

namespace {

const engine::ComponentType& kPopuLoaderHelper = engine::RegisterComponent<PopuLoaderHelper>("PopuLoaderHelper")
                                                     .Field("isPopup", &PopuLoaderHelper::isPopup)
                                                     .Field("popupLoader", &PopuLoaderHelper::popupLoader)
                                                     .Operation("ShowLoaderPopup", &PopuLoaderHelper::ShowLoaderPopup)
                                                     .Operation("HideLoaderPopup", &PopuLoaderHelper::HideLoaderPopup)
                                                     .Operation("ChangeState", &PopuLoaderHelper::ChangeState);

}  // namespace
