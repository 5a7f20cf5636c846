#pragma once
// A direct JSON writer: members come out in the order they are written, strings are
// escaped, and the text is valid UTF-8 even when the input was not.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace json {

struct WriteOptions {
  bool omitNulls = false;  // leave out members whose value is null
  int indent = 0;          // spaces per level; 0 writes everything on one line
};

class Writer {
 public:
  explicit Writer(int indent = 0);

  Writer& BeginObject();
  Writer& EndObject();
  Writer& BeginArray();
  Writer& EndArray();
  Writer& Key(std::string_view name);

  Writer& String(std::string_view text);
  Writer& Int(std::int64_t number);
  Writer& UInt(std::uint64_t number);
  Writer& Double(double number);  // not finite -> null, since JSON has no such numbers
  Writer& Float(float number);    // shortest text that reads back as the same float
  Writer& Bool(bool value);
  Writer& Null();
  Writer& Json(const nlohmann::json& value);

  const std::string& Text() const { return _out; }
  std::string Take() { return std::move(_out); }

 private:
  struct Frame {
    bool object;
    bool empty;
  };
  void BeforeValue();
  void Close(bool object, char bracket);
  void NewLine();
  void Number(std::string_view digits, bool needsFraction);

  std::string _out;
  std::vector<Frame> _stack;
  int _indent;
  bool _afterKey = false;
};

// Appends `text` as a quoted JSON string.
void AppendQuoted(std::string& out, std::string_view text);

// ASCII case folding is enough for member names.
constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x == y) continue;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace json
