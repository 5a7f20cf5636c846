#include "app/account/screens/text_checker.h"

#include <cstddef>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

namespace {

// Byte length of the first `count` UTF-8 characters of `text`, so a cut never splits one.
size_t PrefixBytes(const std::string& text, int count) {
  size_t i = 0;
  for (int n = 0; n < count && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace

void TextChecker::Awake() { _inputField = GetComponent<engine::InputField>(); }

void TextChecker::Check(const std::string& textNew) {
  // Writing the cleaned text back raises the value change again; that echo stops here.
  if (textNew == _lastText) return;
  std::string cleaned;
  cleaned.reserve(textNew.size());
  for (char c : textNew)
    if (c != ' ') cleaned += c;
  cleaned.resize(PrefixBytes(cleaned, MAX_COUNT));
  _lastText = cleaned;
  if (_inputField) _inputField->set_text(cleaned);
}

namespace {

const engine::ComponentType& kTextChecker =
    engine::RegisterComponent<TextChecker>("TextChecker").Operation("Check", &TextChecker::Check);

}  // namespace
