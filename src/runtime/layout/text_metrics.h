#pragma once
// Approximate text metrics for a headless run: what the shown characters of a label are, and
// where each one's glyph box lies (see platform/engine/text_links.h for the model).
#include <string>
#include <vector>

#include "platform/engine/geometry.h"
#include "platform/engine/text_links.h"

namespace runtime {

struct ShownText {
  std::vector<std::string> characters;  // one UTF-8 code point each; "\n" breaks a line
  std::vector<engine::TextLinkInfo> links;
};

ShownText ParseShownText(const std::string& text, bool richText);

// Boxes from the label's top-left corner, x right, y down, one per character (a line break
// gets an empty box at its place). `width` <= 0 does not wrap.
std::vector<engine::Rect> GlyphBoxes(const ShownText& shown, float fontSize, float width);

// The size the text needs: its widest line and its line count, wrapped at `width` (> 0).
engine::Vector2 PreferredTextSize(const std::string& text, bool richText, float fontSize, float width);

}  // namespace runtime
