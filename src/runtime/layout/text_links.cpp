/*
 * Finds the links in a label and the places of its characters on screen. Each query parses the
 * text afresh, and the geometric ones then lay out glyph boxes inside the label's screen
 * rectangle. Character indices count shown characters, without tags, so they match between links
 * and boxes.
 */
#include "platform/engine/text_links.h"

#include "platform/screen_rects.h"
#include "runtime/layout/rect_math.h"
#include "runtime/layout/text_metrics.h"

namespace engine {

namespace {
// Pixels per canvas unit at the label (font sizes are in canvas units).
float PixelScale(const Text& text) {
  const GameObject* go = text.gameObject();
  const Canvas* root = go ? RootCanvasOf(*go) : nullptr;
  return root ? root->scaleFactor() : 1.0f;
}
}  // namespace

std::vector<TextLinkInfo> TextLinks::Links(const Text& text) {
  return runtime::ParseShownText(text.text, text.richText).links;
}

std::string TextLinks::ShownText(const Text& text) {
  std::string out;
  for (auto& c : runtime::ParseShownText(text.text, text.richText).characters) out += c;
  return out;
}

Rect TextLinks::CharacterRect(const Text& text, int characterIndex) {
  if (!text.gameObject()) return {};
  const auto shown = runtime::ParseShownText(text.text, text.richText);
  const Rect label = ui::ScreenRectOf(*text.gameObject());
  const float s = PixelScale(text);
  // The label's rectangle is in pixels, so the font size is scaled to match: 24 units at scale 2
  // become 48.
  const auto boxes = runtime::GlyphBoxes(shown, text.fontSize * s, label.width);
  if (characterIndex < 0 || characterIndex >= static_cast<int>(boxes.size())) return {};
  const Rect& b = boxes[characterIndex];
  return {label.x + b.x, label.y + b.y, b.width, b.height};
}

int TextLinks::FindIntersectingLink(const Text& text, Vector2 screenPosition) {
  if (!text.gameObject()) return -1;
  const auto shown = runtime::ParseShownText(text.text, text.richText);
  if (shown.links.empty()) return -1;
  const Rect label = ui::ScreenRectOf(*text.gameObject());
  const float s = PixelScale(text);
  const auto boxes = runtime::GlyphBoxes(shown, text.fontSize * s, label.width);
  // The point from the label's top-left corner, y down like the boxes.
  const Vector2 local{screenPosition.x - label.x, (ScreenPixels().y - screenPosition.y) - label.y};
  for (size_t l = 0; l < shown.links.size(); ++l) {
    const auto& link = shown.links[l];
    // Testing glyph by glyph lets a link wrap over several lines without its empty margins
    // counting as hits. A link with no characters is never hit.
    for (int i = link.firstCharacterIndex; i < link.firstCharacterIndex + link.characterCount; ++i)
      if (i < static_cast<int>(boxes.size()) && boxes[i].Contains(local)) return static_cast<int>(l);
  }
  return -1;
}

}  // namespace engine
