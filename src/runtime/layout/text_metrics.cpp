/*
 * Turns label text into shown characters and links, and gives each character a box on a
 * fixed-advance grid. Measuring uses the same boxes as link hit tests, so both break lines by the
 * same rule. Boxes start at the top-left, with y growing downwards.
 */
#include "runtime/layout/text_metrics.h"

#include <algorithm>

namespace runtime {

namespace {
size_t CodePointLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // The lead byte's high bits give the length: 0xC3 shifted by 5 is 6, so two bytes.
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // a stray continuation byte stands for itself
}

// The link id of a "<link=...>" tag body, quotes removed.
std::string LinkId(const std::string& body) {
  // Skips the five characters of "link=".
  std::string id = body.substr(5);
  if (id.size() >= 2 && (id.front() == '"' || id.front() == '\'') && id.back() == id.front())
    id = id.substr(1, id.size() - 2);
  return id;
}
}  // namespace

ShownText ParseShownText(const std::string& text, bool richText) {
  ShownText out;
  int openLink = -1;
  for (size_t i = 0; i < text.size();) {
    if (richText && text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      const size_t nextOpen = text.find('<', i + 1);
      // A "<" opens a tag only if a ">" follows before another "<" and something lies between.
      // Thus "<>" and the first "<" of "a < b <i>" are shown as text, while an unknown tag such as
      // "<i>" is dropped.
      if (close != std::string::npos && (nextOpen == std::string::npos || nextOpen > close) && close > i + 1) {
        const std::string body = text.substr(i + 1, close - i - 1);
        if (body.rfind("link=", 0) == 0) {
          out.links.push_back({LinkId(body), {}, static_cast<int>(out.characters.size()), 0});
          // A new link replaces the open one; without a closing tag it runs to the end of the
          // text.
          openLink = static_cast<int>(out.links.size()) - 1;
        } else if (body == "/link") {
          openLink = -1;
        }
        i = close + 1;
        continue;
      }
    }
    // Stops a sequence cut off at the end from running past the string.
    const size_t n = std::min(CodePointLength(static_cast<unsigned char>(text[i])), text.size() - i);
    out.characters.push_back(text.substr(i, n));
    if (openLink >= 0) {
      out.links[openLink].text += out.characters.back();
      ++out.links[openLink].characterCount;
    }
    i += n;
  }
  return out;
}

std::vector<engine::Rect> GlyphBoxes(const ShownText& shown, float fontSize, float width) {
  const float advance = fontSize * engine::TextLinks::advancePerFontSize;
  const float line = fontSize * engine::TextLinks::lineHeightPerFontSize;
  std::vector<engine::Rect> boxes;
  boxes.reserve(shown.characters.size());
  float x = 0, y = 0;
  for (const std::string& c : shown.characters) {
    if (c == "\n") {
      // The zero-width box keeps box indices equal to character indices.
      boxes.push_back({x, y, 0, line});
      x = 0;
      y += line;
      continue;
    }
    // A width of 0 means no wrapping. Requiring x > 0 leaves a glyph wider than the label on its
    // line instead of adding an empty one, and the small tolerance keeps rounding from wrapping
    // text that fits exactly.
    if (width > 0 && x > 0 && x + advance > width + 1e-3f) {
      x = 0;
      y += line;
    }
    boxes.push_back({x, y, advance, line});
    x += advance;
  }
  return boxes;
}

engine::Vector2 PreferredTextSize(const std::string& text, bool richText, float fontSize, float width) {
  const ShownText shown = ParseShownText(text, richText);
  if (shown.characters.empty()) return {0, 0};
  float right = 0, bottom = 0;
  for (const engine::Rect& box : GlyphBoxes(shown, fontSize, width)) {
    right = std::max(right, box.xMax());
    bottom = std::max(bottom, box.yMax());
  }
  return {right, bottom};
}

}  // namespace runtime
