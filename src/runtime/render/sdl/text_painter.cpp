/*
 * Lays out and paints a label's text with SDL_ttf. Draw first cuts the styled runs into measured
 * words and single spaces and gathers them into lines, then places and paints those lines; it
 * needs two passes because alignment depends on each line's width and on the total height. Word
 * images come from the shared texture cache, while the fonts belong to the painter and stay open
 * until it is destroyed.
 */
#include "runtime/render/sdl/text_painter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "runtime/render/sdl/rich_text.h"

namespace runtime {

namespace {

// One word or one space in a single style. The font is borrowed from the painter's map.
struct Piece {
  std::string text;
  TTF_Font* font = nullptr;
  SDL_Color color{};
  bool underline = false;
  int width = 0;
  int size = 0;
};

struct Line {
  std::vector<Piece> pieces;
  int width = 0;
  int height = 0;
};

uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Anchors count along the rows from the upper left, three to a row: value 5 is column 2 (right) of
// row 1 (middle).
int Column(engine::TextAnchor a) { return static_cast<int>(a) % 3; }
int Row(engine::TextAnchor a) { return static_cast<int>(a) / 3; }

}  // namespace

TextPainter::TextPainter(SDL_Renderer* renderer, TextureCache& cache, std::string fontPath)
    : _renderer(renderer), _cache(cache), _fontPath(std::move(fontPath)) {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  // Opening one font now makes a bad path fail here and not in the middle of a frame.
  if (!Font(36, TTF_STYLE_NORMAL)) {
    // The destructor does not run when a constructor throws, so TTF_Init has to be balanced here.
    TTF_Quit();
    throw std::runtime_error("cannot open the font " + _fontPath + ": " + TTF_GetError());
  }
}

TextPainter::~TextPainter() {
  // SDL_ttf needs its fonts closed before TTF_Quit.
  for (auto& [_, f] : _fonts) TTF_CloseFont(f);
  TTF_Quit();
}

TTF_Font* TextPainter::Font(int pixelSize, int ttfStyle) {
  pixelSize = std::clamp(pixelSize, 1, 1000);
  // The style is part of the key because it is set on the font itself, so each style needs its own
  // handle. A failed open leaves a null entry, which the next call tries again.
  auto& f = _fonts[{pixelSize, ttfStyle}];
  if (!f) {
    f = TTF_OpenFont(_fontPath.c_str(), pixelSize);
    if (f) TTF_SetFontStyle(f, ttfStyle);
  }
  return f;
}

void TextPainter::Draw(const std::string& text, const TextStyle& style, SDL_FRect box, float alpha) {
  if (text.empty() || alpha <= 0) return;
  const float unitsToBase = style.unitScale > 0 ? style.unitScale : 1;
  // Sizes in tags are in label units, so the base size is converted to them too and each run is
  // scaled back below. At 36 pixels and a scale of 1.5 the base is 24, and <size=32> comes out at
  // 48 pixels.
  const float baseUnits = style.pixelSize / unitsToBase;
  const auto runs = ParseRichText(text, style.richText, style.color, baseUnits);

  // Words (with the spaces after them) become pieces; lines break at "\n" and at the width.
  std::vector<Line> lines(1);
  const float maxWidth = style.wrap ? box.w : 1e9f;
  auto place = [&](Piece piece) {
    Line* line = &lines.back();
    // In a box 100 wide, a line of 80 and a word of 30 make a break. A word wider than the box
    // stays whole on its own line, and a space never causes a break.
    if (line->width > 0 && line->width + piece.width > maxWidth && piece.text != " ") {
      // Trailing spaces do not count at a break.
      while (!line->pieces.empty() && line->pieces.back().text == " ") {
        line->width -= line->pieces.back().width;
        line->pieces.pop_back();
      }
      lines.emplace_back();
      line = &lines.back();
    }
    // Spaces at the start of a line are dropped, except on the first line.
    if (line->width == 0 && piece.text == " " && lines.size() > 1) return;
    line->height = std::max(line->height, TTF_FontLineSkip(piece.font));
    line->width += piece.width;
    line->pieces.push_back(std::move(piece));
  };
  for (const auto& run : runs) {
    const int ttfStyle = (run.bold ? TTF_STYLE_BOLD : 0) | (run.italic ? TTF_STYLE_ITALIC : 0);
    const int size = static_cast<int>(std::lround(run.size * unitsToBase));
    TTF_Font* font = Font(size, ttfStyle);
    if (!font) continue;
    const SDL_Color color{Channel(run.color.r), Channel(run.color.g), Channel(run.color.b), Channel(run.color.a)};
    size_t i = 0;
    while (i < run.text.size()) {
      if (run.text[i] == '\n') {
        // A blank line has no piece to give it a height, so "a\n\nb" would otherwise lose its gap.
        if (lines.back().height == 0) lines.back().height = TTF_FontLineSkip(font);
        lines.emplace_back();
        ++i;
        continue;
      }
      const size_t end = run.text[i] == ' ' ? i + 1 : std::min(run.text.find_first_of(" \n", i), run.text.size());
      Piece p{run.text.substr(i, end - i), font, color, run.underline, 0, size};
      int h = 0;
      TTF_SizeUTF8(font, p.text.c_str(), &p.width, &h);
      place(std::move(p));
      i = end;
    }
  }

  int total = 0;
  for (auto& l : lines) total += l.height;
  const int row = Row(style.alignment), column = Column(style.alignment);
  // Text taller than the box gives a negative offset: 60 in a box of 40, centred, starts 10 above
  // it and ends 10 below.
  float y = box.y + (row == 0 ? 0 : row == 1 ? (box.h - total) / 2 : box.h - total);
  for (const auto& line : lines) {
    float x = box.x + (column == 0 ? 0 : column == 1 ? (box.w - line.width) / 2 : box.w - line.width);
    for (const auto& p : line.pieces) {
      if (p.text != " ") {
        // The key holds whatever changes the rendered image. The overall alpha is left out and
        // applied to the texture below, so fading text reuses its copy.
        const std::string key = p.text + '\x1f' + std::to_string(p.size) + '\x1f' +
                                std::to_string(TTF_GetFontStyle(p.font)) + '\x1f' +
                                std::to_string((p.color.r << 24) | (p.color.g << 16) | (p.color.b << 8) | p.color.a);
        SDL_Texture* t = _cache.OfText(key, [&] { return TTF_RenderUTF8_Blended(p.font, p.text.c_str(), p.color); });
        if (t) {
          int w = 0, h = 0;
          SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
          SDL_SetTextureAlphaMod(t, Channel(alpha));
          const SDL_FRect dst{x, y + (line.height - h), static_cast<float>(w), static_cast<float>(h)};
          SDL_RenderCopyF(_renderer, t, nullptr, &dst);
        }
      }
      // This also runs for spaces, which keeps the underline unbroken between words.
      if (p.underline) {
        SDL_SetRenderDrawColor(_renderer, p.color.r, p.color.g, p.color.b, Channel(alpha * p.color.a / 255.0f));
        const SDL_FRect bar{x, y + line.height - std::max(2.0f, p.size / 16.0f), static_cast<float>(p.width),
                            std::max(1.0f, p.size / 18.0f)};
        SDL_RenderFillRectF(_renderer, &bar);
      }
      x += p.width;
    }
    y += line.height;
  }
}

}  // namespace runtime
