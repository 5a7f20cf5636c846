// The nlohmann backend for text: its SAX parser builds a tree that keeps the document as
// written (members in order, repeated keys each in place, numbers with their text), so
// that records read the same from it as from simdjson's on-demand walk: every occurrence
// of a key is read in order and the last one wins.
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/json/backends.h"

namespace json::backends {

namespace {

// Node and Member contain each other. A vector may be declared with an incomplete element type, so
// Node can come first, and Member, which holds a Node by value, follows once Node is complete.
struct Member;

// One value of the document. `kind` says which fields count, and for numbers `number` picks one of
// the three value fields; the others keep their defaults. A fresh Node is a null.
struct Node {
  enum class Number { Signed, Unsigned, Float };
  ValueKind kind = ValueKind::Null;
  bool boolean = false;
  Number number = Number::Signed;
  std::int64_t signedValue = 0;
  std::uint64_t unsignedValue = 0;
  double floatValue = 0;
  std::string text;  // a string's value, a number's text as written
  std::vector<Node> elements;
  std::vector<Member> members;
};

struct Member {
  std::string key;
  Node value;
};

using Json = nlohmann::json;

// Receives the parser's events in document order and grows the tree under _root. _open is the path
// of containers not yet closed, innermost last, and _key holds a member's name until its value
// arrives. A handler that returns false ends the parse; tooDeep() or error() then tells a depth
// failure from the others.
class TreeBuilder final : public nlohmann::json_sax<Json> {
 public:
  explicit TreeBuilder(std::size_t maxDepth) : _maxDepth(maxDepth) {}

  Node& root() { return _root; }
  bool tooDeep() const { return _tooDeep; }
  const std::string& error() const { return _error; }

  bool null() override {
    // A new Node is already null, so placing it is enough.
    Add();
    return true;
  }
  bool boolean(bool value) override {
    Node& node = Add();
    node.kind = ValueKind::Bool;
    node.boolean = value;
    return true;
  }
  // Only a text with a minus sign comes here (others are unsigned), so 0 was "-0".
  bool number_integer(number_integer_t value) override {
    Node& node = AddNumber(Node::Number::Signed);
    node.signedValue = value;
    // JSON allows no plus sign or leading zeros, so an integer has a single spelling and to_string
    // gives back the text as written.
    node.text = value == 0 ? "-0" : std::to_string(value);
    return true;
  }
  bool number_unsigned(number_unsigned_t value) override {
    Node& node = AddNumber(Node::Number::Unsigned);
    node.unsignedValue = value;
    node.text = std::to_string(value);
    return true;
  }
  // Also integers beyond 64 bits; `text` is the number as written.
  bool number_float(number_float_t value, const string_t& text) override {
    // Checked before AddNumber, so a refused number leaves no node behind.
    if (ExponentTooLong(text)) {
      _error = "number with an exponent of more than 19 digits: " + text;
      return false;
    }
    Node& node = AddNumber(Node::Number::Float);
    node.floatValue = value;
    node.text = text;
    return true;
  }
  bool string(string_t& value) override {
    Node& node = Add();
    node.kind = ValueKind::String;
    node.text = std::move(value);
    return true;
  }
  bool binary(binary_t&) override { return false; }  // not in JSON text
  bool start_object(std::size_t) override { return Open(ValueKind::Object); }
  bool key(string_t& key) override {
    _key = std::move(key);
    return true;
  }
  bool end_object() override {
    // Drops only the pointer; the finished node stays in its parent's list.
    _open.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return Open(ValueKind::Array); }
  bool end_array() override {
    _open.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    _error = error.what();
    return false;
  }

 private:
  // The simdjson backend refuses exponents of more than 19 digits (leading zeros count), so
  // this one does too: both read the same documents.
  static bool ExponentTooLong(const std::string& text) {
    // Digits before the e are not counted, nor is the exponent's sign: 123e-05 has two. The
    // exponent's value plays no part, so twenty zeros are refused as well.
    const auto e = text.find_first_of("eE");
    if (e == std::string::npos) return false;
    std::size_t digits = 0;
    for (std::size_t i = e + 1; i < text.size(); ++i)
      if (text[i] >= '0' && text[i] <= '9') ++digits;
    return digits > 19;
  }
  // Places the next value: the root when nothing is open, else at the end of the innermost
  // container. In [1,{"a":2}] the 1 and the object go into the array's elements, then 2 joins the
  // object's members under "a". The reference is good only until a sibling is added, since the
  // list may then move.
  Node& Add() {
    if (_open.empty()) return _root;
    Node& parent = *_open.back();
    if (parent.kind == ValueKind::Array) return parent.elements.emplace_back();
    // The parser reports a key before each member's value, so _key is filled here, and moving it
    // out is fine as the next key replaces it.
    return parent.members.emplace_back(Member{std::move(_key), {}}).value;
  }
  Node& AddNumber(Node::Number number) {
    Node& node = Add();
    node.kind = ValueKind::Number;
    node.number = number;
    return node;
  }
  // A parent's lists grow only while it is the innermost open value, so pointers to the
  // open values stay valid.
  bool Open(ValueKind kind) {
    // _open.size() is the number of containers around the new one. With a limit of 2, [[1]] opens
    // at 0 and 1, and a third bracket fails at 2. Scalars are not limited.
    if (_open.size() >= _maxDepth) {
      _tooDeep = true;
      return false;
    }
    Node& node = Add();
    node.kind = kind;
    _open.push_back(&node);
    return true;
  }

  std::size_t _maxDepth;
  Node _root;
  std::vector<Node*> _open;
  std::string _key;
  bool _tooDeep = false;
  std::string _error;
};

// Rebuilds the value as an nlohmann tree, recursing no deeper than the builder's limit. The
// numbers' source text is lost here, so 1.50 becomes plain 1.5.
Json ToJson(const Node& node) {
  switch (node.kind) {
    case ValueKind::Null: return nullptr;
    case ValueKind::Bool: return node.boolean;
    case ValueKind::String: return node.text;
    case ValueKind::Number:
      switch (node.number) {
        case Node::Number::Signed: return node.signedValue;
        case Node::Number::Unsigned: return node.unsignedValue;
        case Node::Number::Float: return node.floatValue;
      }
      return nullptr;
    case ValueKind::Array: {
      Json array = Json::array();
      for (const Node& element : node.elements) array.push_back(ToJson(element));
      return array;
    }
    case ValueKind::Object: {
      Json object = Json::object();
      for (const Member& member : node.members) object[member.key] = ToJson(member.value);  // the last one wins
      return object;
    }
  }
  return nullptr;
}

// Reads a finished Node without changing it, so reads can be repeated. Errors quote the number's
// source text.
class TreeReader final : public ValueReader {
 public:
  explicit TreeReader(const Node& node) : _node(node) {}

  Status GetKind(ValueKind& kind) override {
    kind = _node.kind;
    return {};
  }
  Status ReadBool(bool& out) override {
    if (_node.kind != ValueKind::Bool) return TypeMismatch("a boolean", _node.kind);
    out = _node.boolean;
    return {};
  }
  Status ReadInt64(std::int64_t& out) override {
    if (_node.kind != ValueKind::Number) return TypeMismatch("an integer", _node.kind);
    switch (_node.number) {
      case Node::Number::Signed: out = _node.signedValue; return {};
      case Node::Number::Unsigned:
        // 9223372036854775807 is the last value that fits; one more is out of range.
        if (_node.unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
          return OutOfRange();
        out = static_cast<std::int64_t>(_node.unsignedValue);
        return {};
      case Node::Number::Float: break;
    }
    return NotAnInteger();
  }
  Status ReadUInt64(std::uint64_t& out) override {
    if (_node.kind != ValueKind::Number) return TypeMismatch("an integer", _node.kind);
    switch (_node.number) {
      case Node::Number::Unsigned: out = _node.unsignedValue; return {};
      // Signed nodes come only from texts with a minus sign, so they are all refused, "-0"
      // included, as the simdjson reader does.
      case Node::Number::Signed: return OutOfRange();
      // Integers beyond 64 bits are stored as Float, so 18446744073709551616 is reported as not an
      // integer and not as out of range.
      case Node::Number::Float: break;
    }
    return NotAnInteger();
  }
  Status ReadDouble(double& out) override {
    if (_node.kind != ValueKind::Number) return TypeMismatch("a number", _node.kind);
    switch (_node.number) {
      // "-0" is the negative zero, as simdjson reads it.
      case Node::Number::Signed: out = _node.signedValue == 0 ? -0.0 : static_cast<double>(_node.signedValue); break;
      case Node::Number::Unsigned: out = static_cast<double>(_node.unsignedValue); break;
      case Node::Number::Float: out = _node.floatValue; break;
    }
    return {};
  }
  Status ReadString(std::string& out) override {
    if (_node.kind != ValueKind::String) return TypeMismatch("a string", _node.kind);
    out = _node.text;
    return {};
  }
  Status ReadNumberText(std::string& out) override {
    if (_node.kind != ValueKind::Number) return TypeMismatch("a number", _node.kind);
    out = _node.text;
    return {};
  }
  Status ReadArray(ElementFn element) override {
    if (_node.kind != ValueKind::Array) return TypeMismatch("an array", _node.kind);
    for (const Node& item : _node.elements) {
      TreeReader reader(item);
      if (Status status = element(reader); !status) return status;
    }
    return {};
  }
  Status ReadObject(MemberFn member) override {
    if (_node.kind != ValueKind::Object) return TypeMismatch("an object", _node.kind);
    // A repeated key reaches the callback once per occurrence, in document order. Only ReadJson
    // merges them.
    for (const Member& item : _node.members) {
      TreeReader reader(item.value);
      if (Status status = member(item.key, reader); !status) return status;
    }
    return {};
  }
  Status ReadJson(Json& out) override {
    out = ToJson(_node);
    return {};
  }
  Status Skip() override { return {}; }

 private:
  Status OutOfRange() const { return Status::Failure("number " + _node.text + " is out of range"); }
  Status NotAnInteger() const { return Status::Failure("expected an integer, got " + _node.text); }

  const Node& _node;
};

}  // namespace

// The whole text is parsed before `root` runs, so a syntax error anywhere is reported without a
// callback having been called.
Status ParseWithNlohmann(std::string_view text, ValueReader::ElementFn root) {
  if (Status status = RefuseNul(text); !status) return status;
  TreeBuilder builder(kMaxDepth);
  // sax_parse is strict by default, so content after the value fails here too.
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
    // Asked first because Open sets only the flag and leaves error() empty.
    if (builder.tooDeep()) return TooDeep();
    return Status::Failure("JSON text does not parse: " + builder.error());
  }
  // The reader refers to nodes inside `builder`, which therefore has to live until `root` returns.
  TreeReader reader(builder.root());
  return root(reader);
}

}  // namespace json::backends
