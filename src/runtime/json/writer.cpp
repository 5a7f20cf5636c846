/*
 * Builds JSON text piece by piece in one output string, compact or indented. A stack of frames
 * remembers, for each open container, whether it is an object and whether it is still empty;
 * commas, line breaks and closing brackets follow from that. Values pass through BeforeValue
 * first, and inside an object a Key call has to precede each one. Strings and keys are escaped by
 * AppendQuoted, which also replaces malformed UTF-8. Misplaced keys and brackets are caught by
 * assertions only.
 */
#include "platform/json/writer.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace json {

namespace {

// Length of the well-formed UTF-8 sequence at `p`, or 0 when it is malformed
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t left) {
  unsigned char lead = p[0];
  // Reads p[0] without looking at `left`, so the caller must have at least one byte.
  if (lead < 0x80) return 1;
  // Tests the bound before the byte, so a sequence cut off by the end of the text counts as
  // malformed and nothing beyond it is read.
  auto continuation = [&](std::size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
  // C0 and C1 could only start overlong forms, so two-byte leads begin at C2: C3 A9 gives 2.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && p[1] < 0xA0) return 0;
    // ED A0 80 would be U+D800, the first surrogate.
    if (lead == 0xED && p[1] > 0x9F) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && p[1] < 0x90) return 0;
    // F4 90 80 80 would be U+110000, just past the last code point.
    if (lead == 0xF4 && p[1] > 0x8F) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  // Start of the run not yet written. Plain bytes are only counted and then copied together: for
  // a"b the quote flushes "a", writes its escape and moves the start to 2, and the last flush adds
  // "b".
  std::size_t plainStart = 0;
  auto flush = [&](std::size_t end) { out.append(text.data() + plainStart, end - plainStart); };
  for (std::size_t i = 0; i < size;) {
    unsigned char c = bytes[i];
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      std::size_t length = Utf8SequenceLength(bytes + i, size - i);
      if (length != 0) {
        // A well-formed sequence stays in the run and is copied unchanged.
        i += length;
        continue;
      }
      flush(i);
      out.append("\xEF\xBF\xBD");  // U+FFFD keeps the output valid UTF-8
      // Only one byte is given up at a time, so the next may start a valid character. E2 82 41
      // gives two replacement characters and then "A".
      plainStart = ++i;
      continue;
    }
    flush(i);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
    plainStart = ++i;
  }
  flush(size);
  out.push_back('"');
}

Writer::Writer(int indent) : _indent(indent > 0 ? indent : 0) {}

// Indents by the number of open frames, so callers push or pop first. With an indent of 2 and one
// open frame it writes a line break and two spaces.
void Writer::NewLine() {
  if (_indent == 0) return;
  _out.push_back('\n');
  _out.append(static_cast<std::size_t>(_indent) * _stack.size(), ' ');
}

void Writer::BeforeValue() {
  if (_stack.empty()) return;
  Frame& top = _stack.back();
  // Key has already written the comma, the line break and the name, so only the pending key is
  // marked as used.
  if (top.object) {
    assert(_afterKey && "a value inside an object needs a key first");
    _afterKey = false;
    return;
  }
  if (!top.empty) _out.push_back(',');
  top.empty = false;
  NewLine();
}

Writer& Writer::Key(std::string_view name) {
  assert(!_stack.empty() && _stack.back().object && !_afterKey);
  Frame& top = _stack.back();
  if (!top.empty) _out.push_back(',');
  top.empty = false;
  NewLine();
  AppendQuoted(_out, name);
  _out.push_back(':');
  if (_indent) _out.push_back(' ');
  _afterKey = true;
  return *this;
}

Writer& Writer::BeginObject() {
  BeforeValue();
  _out.push_back('{');
  // Pushed after BeforeValue, which has to work on the parent's frame. The new frame is marked as
  // an object and as empty.
  _stack.push_back({true, true});
  return *this;
}

Writer& Writer::BeginArray() {
  BeforeValue();
  _out.push_back('[');
  _stack.push_back({false, true});
  return *this;
}

void Writer::Close(bool object, char bracket) {
  assert(!_stack.empty() && _stack.back().object == object && !_afterKey);
  (void)object;
  // Read before the pop discards it. The pop comes before NewLine so that the bracket lines up
  // with the parent's level, and an empty container stays on one line as {} or [].
  bool empty = _stack.back().empty;
  _stack.pop_back();
  if (!empty) NewLine();
  _out.push_back(bracket);
}

Writer& Writer::EndObject() {
  Close(true, '}');
  return *this;
}

Writer& Writer::EndArray() {
  Close(false, ']');
  return *this;
}

Writer& Writer::String(std::string_view text) {
  BeforeValue();
  AppendQuoted(_out, text);
  return *this;
}

Writer& Writer::Int(std::int64_t number) {
  // The longest results, such as -9223372036854775808, take 20 characters, and to_chars adds no
  // terminator.
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  Number(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), false);
  return *this;
}

Writer& Writer::UInt(std::uint64_t number) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  Number(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), false);
  return *this;
}

Writer& Writer::Double(double number) {
  // JSON has no form for NaN or infinity, so they become null. Null calls BeforeValue itself, so
  // the comma is written once.
  if (!std::isfinite(number)) return Null();
  char buffer[40];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  Number(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), true);
  return *this;
}

Writer& Writer::Float(float number) {
  if (!std::isfinite(number)) return Null();
  char buffer[40];
  // Formatted as a float and not widened first: 0.1f gives 0.1, where the double would give
  // 0.10000000149011612.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  Number(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), true);
  return *this;
}

// Whole floating-point numbers keep a ".0" so that they read back as fractions.
void Writer::Number(std::string_view digits, bool needsFraction) {
  BeforeValue();
  _out.append(digits);
  // to_chars writes 3.0 as "3", which becomes "3.0"; "1e+300" already reads as a fraction and
  // stays as it is.
  if (needsFraction && digits.find_first_of(".eE") == std::string_view::npos) _out.append(".0");
}

Writer& Writer::Bool(bool value) {
  BeforeValue();
  _out.append(value ? "true" : "false");
  return *this;
}

Writer& Writer::Null() {
  BeforeValue();
  _out.append("null");
  return *this;
}

// Writes a whole tree through the methods above, recursing once per nesting level, so it can stand
// wherever a single value may. Binary and discarded values have no JSON form and are written as
// null.
Writer& Writer::Json(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded:
    case Type::binary: return Null();
    case Type::boolean: return Bool(value.get<bool>());
    case Type::number_integer: return Int(value.get<std::int64_t>());
    case Type::number_unsigned: return UInt(value.get<std::uint64_t>());
    case Type::number_float: return Double(value.get<double>());
    case Type::string: return String(value.get_ref<const std::string&>());
    case Type::array:
      BeginArray();
      for (const auto& element : value) Json(element);
      return EndArray();
    case Type::object:
      BeginObject();
      for (const auto& [key, element] : value.items()) {
        Key(key);
        Json(element);
      }
      return EndObject();
  }
  return Null();
}

}  // namespace json
