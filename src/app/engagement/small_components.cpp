/*
 * Implements small helpers for screens: a tip that depends on the length of typed text, and an
 * object switched by an inverted flag. For the tip, OnEnable attaches one listener to the input
 * field, and each change then runs CheckChange. The registrations expose fields and operations by
 * name.
 */
#include "app/engagement/small_components.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::Utiles {

namespace {
// Characters, not bytes: a Cyrillic letter counts once.
size_t Utf8Length(const std::string& text) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so only bytes that begin a character are
  // counted: D0 AF 6E, a Cyrillic letter and a Latin one, gives 2.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

void FethLengthString::OnEnable() {
  // Runs before the early return, so the tip is hidden on each enabling and stays so until the
  // text changes.
  if (tip) tip->SetActive(false);
  // The listener stays for the component's life; enabling again must not add a second one.
  if (!inputLogin || _listening) return;
  _listening = true;
  engine::Handle<FethLengthString> self(this);
  // The handle lets the input field outlive this component without calling into a destroyed
  // object.
  inputLogin->onValueChanged.AddListener([self](const std::string& value) {
    if (self) self->CheckChange(value);
  });
}

void FethLengthString::CheckChange(const std::string& value) {
  // With reuqireLength 2, one character shows the tip and two hide it. The limit must not be
  // negative, as the cast would make it huge.
  if (tip) tip->SetActive(Utf8Length(value) < static_cast<size_t>(reuqireLength));
}

}  // namespace TesmarGroup::Utiles

void ReverseActive::SetInactive(bool flag) { gameObject()->SetActive(!flag); }

namespace {
using TesmarGroup::Utiles::FethLengthString;
using TesmarGroup::Utiles::SimpleCallEvent;
const engine::ComponentType& kSimpleCallEvent =
    engine::RegisterComponent<SimpleCallEvent>("TesmarGroup.Utiles.SimpleCallEvent")
        .Field("OnEvent", &SimpleCallEvent::OnEvent)
        .Operation("InvokeEvent", &SimpleCallEvent::InvokeEvent);
const engine::ComponentType& kFethLengthString =
    engine::RegisterComponent<FethLengthString>("TesmarGroup.Utiles.FethLengthString")
        .Field("tip", &FethLengthString::tip)
        .Field("inputLogin", &FethLengthString::inputLogin)
        .Field("reuqireLength", &FethLengthString::reuqireLength)
        .Operation("CheckChange", &FethLengthString::CheckChange);
const engine::ComponentType& kReverseActive =
    engine::RegisterComponent<ReverseActive>("ReverseActive").Operation("SetInactive", &ReverseActive::SetInactive);
}  // namespace
