#pragma once
// One-line helpers that screens bind at design time.
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Utiles {

class SimpleCallEvent : public engine::Component {
 public:
  engine::UnityEvent<> OnEvent;
  void InvokeEvent() { OnEvent.Invoke(); }
};

// Hints that the login is too short while fewer than `reuqireLength` characters are typed.
class FethLengthString : public engine::Component {
 public:
  engine::Handle<engine::GameObject> tip;
  engine::Handle<engine::InputField> inputLogin;
  int reuqireLength = 2;

  void OnEnable() override;
  void CheckChange(const std::string& value);

 private:
  bool _listening = false;
};

}  // namespace TesmarGroup::Utiles

// For events whose flag means the opposite: active when the flag is false.
class ReverseActive : public engine::Component {
 public:
  void SetInactive(bool flag);
};
