/*
 * Implements the non-template helpers: a numeric test on UTF-8 text, random floats, texture
 * conversion and delayed calls. The delayed calls share one pattern: Require checks the component,
 * a small coroutine above holds the wait and the action, and the component runs it under a label.
 * Random draws from the same per-thread generator that the header's Shuffle and RandomElement use.
 */
#include "TesmarGroup.Utility/extension_methods.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/task.h"

namespace {

// Unicode decimal digits (general category Nd), as inclusive ranges.
constexpr std::pair<char32_t, char32_t> kDecimalDigits[] = {
    {0x30, 0x39},       {0x660, 0x669},     {0x6F0, 0x6F9},     {0x7C0, 0x7C9},     {0x966, 0x96F},
    {0x9E6, 0x9EF},     {0xA66, 0xA6F},     {0xAE6, 0xAEF},     {0xB66, 0xB6F},     {0xBE6, 0xBEF},
    {0xC66, 0xC6F},     {0xCE6, 0xCEF},     {0xD66, 0xD6F},     {0xDE6, 0xDEF},     {0xE50, 0xE59},
    {0xED0, 0xED9},     {0xF20, 0xF29},     {0x1040, 0x1049},   {0x1090, 0x1099},   {0x17E0, 0x17E9},
    {0x1810, 0x1819},   {0x1946, 0x194F},   {0x19D0, 0x19D9},   {0x1A80, 0x1A89},   {0x1A90, 0x1A99},
    {0x1B50, 0x1B59},   {0x1BB0, 0x1BB9},   {0x1C40, 0x1C49},   {0x1C50, 0x1C59},   {0xA620, 0xA629},
    {0xA8D0, 0xA8D9},   {0xA900, 0xA909},   {0xA9D0, 0xA9D9},   {0xA9F0, 0xA9F9},   {0xAA50, 0xAA59},
    {0xABF0, 0xABF9},   {0xFF10, 0xFF19},   {0x104A0, 0x104A9}, {0x10D30, 0x10D39}, {0x11066, 0x1106F},
    {0x110F0, 0x110F9}, {0x11136, 0x1113F}, {0x111D0, 0x111D9}, {0x112F0, 0x112F9}, {0x11450, 0x11459},
    {0x114D0, 0x114D9}, {0x11650, 0x11659}, {0x116C0, 0x116C9}, {0x11730, 0x11739}, {0x118E0, 0x118E9},
    {0x11950, 0x11959}, {0x11C50, 0x11C59}, {0x11D50, 0x11D59}, {0x11DA0, 0x11DA9}, {0x16A60, 0x16A69},
    {0x16AC0, 0x16AC9}, {0x16B50, 0x16B59}, {0x1D7CE, 0x1D7FF}, {0x1E140, 0x1E149}, {0x1E2F0, 0x1E2F9},
    {0x1E950, 0x1E959}, {0x1FBF0, 0x1FBF9},
};

bool IsDecimalDigit(char32_t c) {
  for (auto [lo, hi] : kDecimalDigits)
    if (c >= lo && c <= hi) return true;
  return false;
}

// Decodes one UTF-8 character at `i`; false for a malformed sequence.
bool NextCodePoint(std::string_view s, size_t& i, char32_t& out) {
  // The lead byte's high bits give the number of continuation bytes, and its remaining low bits
  // start the value.
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t extra = 0;
  char32_t c = 0;
  if (b0 < 0x80)
    c = b0;
  else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    c = b0 & 0x07;
  } else
    return false;
  // Rejects a sequence cut off by the end of the text before any byte past it is read: with extra
  // 1 at i = 0, a size of 1 fails and a size of 2 passes.
  if (i + extra >= s.size()) return false;
  for (size_t k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
    c = (c << 6) | (b & 0x3F);
  }
  // Position and result are written only on success, so a failed call leaves both as they were.
  i += extra + 1;
  out = c;
  return true;
}

// These routines take their arguments by value because the coroutine frame must own the action
// across the wait, after the starting call has returned.
engine::Task<void> AfterSeconds(float seconds, std::function<void()> action) {
  co_await engine::WaitForSeconds(seconds);
  action();
}

engine::Task<void> EverySeconds(float seconds, std::function<void()> action) {
  // Has no exit of its own; it ends when the coroutine is stopped or the action throws.
  for (;;) {
    co_await engine::WaitForSeconds(seconds);
    action();
  }
}

engine::Task<void> AtEndOfFrame(std::function<void()> action) {
  co_await engine::EndOfFrame();
  action();
}

engine::Task<void> WhileThenRun(std::function<bool()> condition, float seconds, std::function<void()> action) {
  while (condition()) co_await engine::WaitForSeconds(seconds);
  action();
}

engine::Component& Require(engine::Component* component) {
  // Runs before the coroutine is created, so a null component throws to the caller and not inside
  // a routine.
  if (!component) throw std::invalid_argument("a routine needs a component to run on");
  return *component;
}

}  // namespace

// Checks characters and not number syntax: "1.2.3" and "." pass, while "-1", "1,5" and "1 0" fail.
bool ExtensionMethods::IsNumeric(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    char32_t c = 0;
    if (!NextCodePoint(s, i, c)) return false;
    if (c != U'.' && !IsDecimalDigit(c)) return false;
  }
  return true;
}

std::mt19937& ExtensionMethods::Generator() {
  // One generator per thread, seeded on that thread's first use, so callers need no lock; the
  // reference should stay on the thread that asked for it.
  thread_local std::mt19937 random{std::random_device{}()};
  return random;
}

float ExtensionMethods::Random(engine::Vector2 range) {
  // The components may come in either order: (5, 2) draws from 2 to 5.
  float lo = std::min(range.x, range.y), hi = std::max(range.x, range.y);
  if (lo == hi) return lo;
  // The distribution excludes its upper bound, so the bound is moved to the next float above hi to
  // make hi itself reachable; the min below trims a draw that lands past it.
  std::uniform_real_distribution<float> pick(lo, std::nextafter(hi, HUGE_VALF));
  return std::min(pick(Generator()), hi);
}

engine::SpritePtr ExtensionMethods::ToSprite(const engine::TexturePtr& texture) {
  if (!texture) throw std::invalid_argument("ToSprite of a missing texture");
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = texture->name();
  sprite->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  sprite->pivot = {0.5f, 0.5f};
  sprite->texture = texture;
  return sprite;
}

engine::TexturePtr ExtensionMethods::RotateTexture(const engine::TexturePtr& texture, bool clockwise) {
  if (!texture) throw std::invalid_argument("RotateTexture of a missing texture");
  const int w = texture->width(), h = texture->height();
  auto out = std::make_shared<engine::Texture2D>(h, w, texture->name());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const engine::Color32 c = texture->GetPixel(x, y);
      // For a 3 x 2 source the result is 2 x 3: pixel (0, 0) goes to (0, 2) when clockwise and to
      // (1, 0) otherwise.
      if (clockwise)
        out->SetPixel(y, w - 1 - x, c);
      else
        out->SetPixel(h - 1 - y, x, c);
    }
  out->Apply();
  return out;
}

engine::Coroutine ExtensionMethods::WaitAndExecute(engine::Component* component, float seconds,
                                                   std::function<void()> action) {
  return Require(component).StartCoroutine(AfterSeconds(seconds, std::move(action)), "WaitAndExecute");
}

engine::Coroutine ExtensionMethods::ExecuteCicle(engine::Component* component, float seconds,
                                                 std::function<void()> action) {
  return Require(component).StartCoroutine(EverySeconds(seconds, std::move(action)), "ExecuteCicle");
}

void ExtensionMethods::WaitEndOfFrameAndExecute(engine::Component* component, std::function<void()> action) {
  Require(component).StartCoroutine(AtEndOfFrame(std::move(action)), "WaitEndOfFrameAndExecute");
}

void ExtensionMethods::WaitWhileAndExecute(engine::Component* component, std::function<bool()> condition, float seconds,
                                           std::function<void()> action) {
  Require(component).StartCoroutine(WhileThenRun(std::move(condition), seconds, std::move(action)),
                                    "WaitWhileAndExecute");
}
