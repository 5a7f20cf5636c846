#pragma once
// A masked text: every mask element takes the next character of the input, or the default
// character once the input is used up ("+7 (???) ???-??-??" with "912" reads
// "+7 (912) ___-__-__"). Mask and input are walked by character, so Cyrillic stays whole.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class TextMask : public engine::Component {
 public:
  std::string mask;
  std::string maskElement = "?";  // one character
  std::string defaultChar = "_";  // one character

  void SetText(const std::string& inputText);
  // The masked text, without showing it.
  std::string Apply(const std::string& inputText) const;

  void Awake() override { _text = GetComponent<engine::Text>(); }

 private:
  engine::Handle<engine::Text> _text;
};
