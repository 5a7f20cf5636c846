/*
 * Switches a password field between plain and masked text according to the toggle on its own
 * object. Awake finds the toggle and applies its state at once, so field and icon agree with it
 * from the start. Without a toggle or an input nothing happens.
 */
#include "app/account/screens/show_pass.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

void ShowPass::Awake() {
  _toggle = GetComponent<engine::Toggle>();
  TonglePass();
}

void ShowPass::TonglePass() {
  if (!_toggle || !input) return;
  const bool visible = _toggle->isOn();
  input->contentType = visible ? engine::InputField::ContentType::Standard : engine::InputField::ContentType::Password;
  // The icon is optional: `disable` is drawn while the text is readable, `show` while it is
  // masked.
  if (image) image->sprite = visible ? disable : show;
  input->ActivateInputField();
}

namespace {

const engine::ComponentType& kShowPass = engine::RegisterComponent<ShowPass>("ShowPass")
                                             .Field("input", &ShowPass::input)
                                             .Field("image", &ShowPass::image)
                                             .Field("show", &ShowPass::show)
                                             .Field("disable", &ShowPass::disable)
                                             .Operation("TonglePass", &ShowPass::TonglePass);

}  // namespace
