#pragma once
// Password recovery, last step: the new password, sent with the address and code accepted by the
// two steps before. Email and Pincode carry those between the three screens for the run.
#include <optional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/process_state.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class RestorePassword : public engine::Component {
 public:
  static inline engine::Static<std::optional<std::string>> Email;
  static inline engine::Static<std::optional<std::string>> Pincode;

  engine::Handle<engine::InputField> password;
  engine::Handle<engine::InputField> passwordConfirm;
  engine::Handle<engine::Text> tip;

  void OnEnable() override;
  // Bound to the save button.
  void SendRequest();

 private:
  engine::Task<void> SendRoutine(std::string body);
};
