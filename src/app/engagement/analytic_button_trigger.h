#pragma once
// Reports a design-time event name each time the button on the same object is clicked.
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Analytics {

class AnalyticButtonTrigger : public engine::Component {
 public:
  std::string analyticEvent;  // design time; empty sends nothing

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnClick() const;

  engine::Handle<engine::Button> _button;
  // The button's event has no per-listener removal: the listener holds this switch and
  // goes quiet when the trigger is destroyed.
  std::shared_ptr<bool> _listening;
};

}  // namespace TesmarGroup::Analytics
