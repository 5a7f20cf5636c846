#pragma once
// A label's text as runs of one style: <b>, <i>, <u>, <color=...>, <size=N> and <link=...> are
// tags when the label takes rich text; a tag the label does not know stays as written.
#include <string>
#include <vector>

#include "platform/engine/ui_controls.h"

namespace runtime {

struct TextRun {
  std::string text;  // may hold "\n"
  bool bold = false, italic = false, underline = false;
  engine::Color color;
  float size = 0;  // in the label's units
};

std::vector<TextRun> ParseRichText(const std::string& text, bool richText, engine::Color color, float size);

}  // namespace runtime
