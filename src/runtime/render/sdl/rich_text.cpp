/*
 * Splits a label's text into runs that each carry one complete style. ParseRichText walks the text
 * once and gathers characters in a buffer; a recognised opening tag pushes a changed copy of the
 * current style, and its closing tag pops back to the style before. The buffer is flushed ahead of
 * each style change, so a run never mixes styles. Tags must close in the reverse order of their
 * opening, and whatever is not a recognised tag stays in the text.
 */
#include "runtime/render/sdl/rich_text.h"

#include <charconv>
#include <map>
#include <optional>

namespace runtime {

namespace {

std::optional<engine::Color> ParseColor(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
  static const std::map<std::string, engine::Color> named = {
      {"black", {0, 0, 0, 1}},      {"white", {1, 1, 1, 1}},         {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},   {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
  if (auto it = named.find(value); it != named.end()) return it->second;
  if (value.empty() || value[0] != '#' || (value.size() != 7 && value.size() != 9)) return std::nullopt;
  // Alpha starts at 255 so that a six-digit colour is opaque: #FF8000 gives 255, 128, 0, 255,
  // which is returned as about 1, 0.5, 0, 1.
  unsigned parts[4] = {0, 0, 0, 255};
  // Seven characters give three pairs of digits and nine give four, so the fourth part is
  // overwritten only when the text names an alpha.
  for (size_t i = 0; i * 2 + 1 < value.size(); ++i) {
    const char* begin = value.data() + 1 + i * 2;
    auto [end, ec] = std::from_chars(begin, begin + 2, parts[i], 16);
    // from_chars stops at the first character that is not a hex digit and still reports success,
    // so "1G" is caught only by comparing the end.
    if (ec != std::errc() || end != begin + 2) return std::nullopt;
  }
  return engine::Color{parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
}

struct Style {
  bool bold = false, italic = false, underline = false;
  engine::Color color;
  float size = 0;
};

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, bool richText, engine::Color color, float size) {
  std::vector<TextRun> runs;
  // The bottom entry is the label's own style. The stack stays one longer than `open`, so a
  // closing tag can never pop it.
  std::vector<Style> stack{{.color = color, .size = size}};
  std::vector<std::string> open;  // tag names in the order they were opened
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    const Style& s = stack.back();
    runs.push_back({std::move(pending), s.bold, s.italic, s.underline, s.color, s.size});
    pending.clear();
  };
  for (size_t i = 0; i < text.size();) {
    // Plain labels, and a '<' with no '>' after it, take the ordinary character path below.
    const size_t close = richText && text[i] == '<' ? text.find('>', i) : std::string::npos;
    if (close == std::string::npos) {
      pending += text[i++];
      continue;
    }
    const std::string tag = text.substr(i + 1, close - i - 1);
    const bool ending = !tag.empty() && tag[0] == '/';
    const std::string body = ending ? tag.substr(1) : tag;
    const size_t eq = body.find('=');
    const std::string name = body.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : body.substr(eq + 1);
    bool known = true;
    Style next = stack.back();
    if (ending) {
      // Only the innermost open tag can be closed: in "<b><i>x</b>" the "</b>" is kept as text and
      // both styles stay on.
      known = !open.empty() && open.back() == name;
    } else if (name == "b" && value.empty()) {
      next.bold = true;
    } else if (name == "i" && value.empty()) {
      next.italic = true;
    } else if (name == "u" && value.empty()) {
      next.underline = true;
    } else if (name == "link") {
      next.underline = true;
    } else if (name == "color") {
      auto c = ParseColor(value);
      known = c.has_value();
      if (c) next.color = *c;
    } else if (name == "size") {
      float v = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      // The whole value must be a positive number, so "<size=20px>" stays as written; `next` is
      // then discarded along with its size.
      known = ec == std::errc() && end == value.data() + value.size() && v > 0;
      next.size = v;
    } else {
      known = false;
    }
    if (!known) {
      pending += text.substr(i, close - i + 1);
    } else {
      // The buffered text belongs to the style before this tag, so it must go out before the stack
      // changes.
      flush();
      if (ending) {
        stack.pop_back();
        open.pop_back();
      } else {
        stack.push_back(next);
        open.push_back(name);
      }
    }
    i = close + 1;
  }
  flush();
  return runs;
}

}  // namespace runtime
