#pragma once
// A send-again button for the confirmation letter, with a waiting popup while the server answers.
#include "platform/engine/component.h"
#include "platform/engine/task.h"

class SendMailConfirm : public engine::Component {
 public:
  // Bound to the send-again button.
  void SendConfirmMail();

 private:
  engine::Task<void> SendRoutine();
};
