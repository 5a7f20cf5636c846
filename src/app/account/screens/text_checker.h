#pragma once
// Keeps an input field free of spaces and at most MAX_COUNT characters long while the user
// types. Check is bound to the field's value change.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ui_controls.h"

class TextChecker : public engine::Component {
 public:
  static constexpr int MAX_COUNT = 16;

  void Awake() override;
  void Check(const std::string& textNew);

 private:
  engine::Handle<engine::InputField> _inputField;
  std::string _lastText;
};
