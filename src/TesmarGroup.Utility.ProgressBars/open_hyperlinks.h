#pragma once
// Links in a rich text: a click on a link opens its id as an address with the system.
#include "platform/engine/component.h"
#include "platform/engine/event_system.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Utiles::UI {

class OpenHyperlinks : public engine::Component, public engine::IPointerClickHandler {
 public:
  engine::Handle<engine::Text> textMessage;

  void OnPointerClick(engine::PointerEventData& eventData) override;
};

}  // namespace TesmarGroup::Utiles::UI
