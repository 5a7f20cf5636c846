#pragma once
// Links in rich text: <link="id">shown text</link>. Without a font renderer the glyph boxes are
// approximate: each character advances 0.5 x the font size, lines are 1.2 x the font size high,
// starting at the label's top-left corner and breaking at "\n" and where the next character
// would cross the label's width.
#include <string>
#include <vector>

#include "platform/engine/geometry.h"
#include "platform/engine/ui_controls.h"

namespace engine {

struct TextLinkInfo {
  std::string id;
  std::string text;
  int firstCharacterIndex = 0;  // among the shown characters (code points)
  int characterCount = 0;
};

class TextLinks {
 public:
  static std::vector<TextLinkInfo> Links(const Text& text);
  // The shown text: tags removed when the label is rich text.
  static std::string ShownText(const Text& text);
  // The index in Links() of the link under a screen point (bottom-left origin), or -1.
  static int FindIntersectingLink(const Text& text, Vector2 screenPosition);
  // Screen rect (top-left origin) of a shown character's approximate glyph box.
  static Rect CharacterRect(const Text& text, int characterIndex);
  static constexpr float advancePerFontSize = 0.5f;
  static constexpr float lineHeightPerFontSize = 1.2f;
};

}  // namespace engine
