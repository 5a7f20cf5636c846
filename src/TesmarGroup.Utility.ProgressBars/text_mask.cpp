/*
 * Fills a mask with input text, character by character, and shows the result in the text component
 * of the same object.
 */
#include "TesmarGroup.Utility.ProgressBars/text_mask.h"

#include "TesmarGroup.Utility.ProgressBars/utf8_characters.h"

using TesmarGroup::Utiles::UI::Utf8Characters;

std::string TextMask::Apply(const std::string& inputText) const {
  const auto input = Utf8Characters(inputText);
  std::size_t next = 0;
  std::string out;
  out.reserve(mask.size() + inputText.size());
  for (std::string_view c : Utf8Characters(mask)) {
    if (c != maskElement) {
      out += c;
    } else if (next < input.size()) {
      // Input left over when the mask ends is dropped.
      out += input[next++];
    } else {
      out += defaultChar;
    }
  }
  return out;
}

void TextMask::SetText(const std::string& inputText) {
  // Covers a call that comes before Awake.
  if (!_text) _text = GetComponent<engine::Text>();
  if (_text) _text->text = Apply(inputText);
}
