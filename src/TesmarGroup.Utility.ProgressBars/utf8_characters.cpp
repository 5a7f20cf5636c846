/*
 * Splits UTF-8 text into characters or counts them, both by stepping with the same sequence
 * length.
 */
#include "TesmarGroup.Utility.ProgressBars/utf8_characters.h"

namespace TesmarGroup::Utiles::UI {

namespace {
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The lead byte gives the length: 0xD0 shifted right by 5 is 6, so two bytes.
  std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}
}  // namespace

// The views point into the given text, which must outlive them.
std::vector<std::string_view> Utf8Characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = SequenceLength(text, i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += SequenceLength(text, i)) ++count;
  return count;
}

}  // namespace TesmarGroup::Utiles::UI
