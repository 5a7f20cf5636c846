// Records read from a parsed document's elements, with the same results and messages as from
// a parsed nlohmann tree.
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/element.h"
#include "runtime/json/backends.h"
#include "runtime/json/dom_element.h"

namespace json {

namespace {

namespace dom = simdjson::dom;

// A number's text as nlohmann writes it, which the records layer gives for numbers read as texts.
std::string NumberText(Element value) {
  // Tested before IsInteger, which holds for these values too, as ReadUInt64 shows. ReadInt64
  // takes unsigned to mean beyond int64, so 9223372036854775808 has to be fetched with GetUInt64.
  if (value.IsUnsigned()) return nlohmann::json(value.GetUInt64()).dump();
  if (value.IsInteger()) return nlohmann::json(value.GetInt64()).dump();
  // The text is made anew from the double and is not the source spelling: 1.50 comes out as 1.5
  // and 1e2 as 100.0.
  return nlohmann::json(value.GetDouble()).dump();
}

// Copies the value depth first, one call per nesting level. The C++ type returned for a number
// picks nlohmann's number type, so signed, unsigned and float stay distinct in the copy.
nlohmann::json ToNlohmann(Element value) {
  switch (value.kind()) {
    case ValueKind::Array: {
      nlohmann::json out = nlohmann::json::array();
      for (Element item : value.items()) out.push_back(ToNlohmann(item));
      return out;
    }
    case ValueKind::Object: {
      nlohmann::json out = nlohmann::json::object();
      // Assigning through operator[] lets a repeated key overwrite the earlier one: {"a":1,"a":2}
      // becomes {"a":2}. ReadObject, in contrast, hands on each member it is given.
      for (Element::Member member : value.members()) out[std::string(member.key)] = ToNlohmann(member.value);
      return out;
    }
    case ValueKind::Number:
      if (value.IsUnsigned()) return value.GetUInt64();
      if (value.IsInteger()) return value.GetInt64();
      return value.GetDouble();
    case ValueKind::String: return std::string(value.GetString());
    case ValueKind::Bool: return value.GetBool();
    case ValueKind::Null: break;
  }
  return nullptr;
}

// Reads one element of a tree that is already parsed. The kind is taken once in the constructor,
// and a read of the wrong kind returns TypeMismatch with `out` untouched. Nothing is consumed, so
// a value can be read more than once.
class ElementReader final : public ValueReader {
 public:
  explicit ElementReader(Element value) : _value(value), _kind(value.kind()) {}

  Status GetKind(ValueKind& kind) override {
    kind = _kind;
    return {};
  }
  Status ReadBool(bool& out) override {
    if (_kind != ValueKind::Bool) return TypeMismatch("a boolean", _kind);
    out = _value.GetBool();
    return {};
  }
  Status ReadInt64(std::int64_t& out) override {
    if (_value.IsUnsigned()) return Status::Failure("number " + NumberText(_value) + " is out of range");
    if (_value.IsInteger()) {
      out = _value.GetInt64();
      return {};
    }
    // Neither kind of integer, so it is a double. Even a whole one is refused: 1.0 gives "expected
    // an integer, got 1.0".
    if (_kind == ValueKind::Number) return Status::Failure("expected an integer, got " + NumberText(_value));
    return TypeMismatch("an integer", _kind);
  }
  Status ReadUInt64(std::uint64_t& out) override {
    if (_value.IsInteger()) {
      // The sign is looked at only when the value fits int64. So -5 fails as out of range, while 5
      // and 18446744073709551615 go on to GetUInt64.
      if (!_value.IsUnsigned() && _value.GetInt64() < 0)
        return Status::Failure("number " + NumberText(_value) + " is out of range");
      out = _value.GetUInt64();
      return {};
    }
    if (_kind == ValueKind::Number) return Status::Failure("expected an integer, got " + NumberText(_value));
    return TypeMismatch("an integer", _kind);
  }
  Status ReadDouble(double& out) override {
    if (_kind != ValueKind::Number) return TypeMismatch("a number", _kind);
    out = _value.GetDouble();
    return {};
  }
  Status ReadString(std::string& out) override {
    if (_kind != ValueKind::String) return TypeMismatch("a string", _kind);
    out = std::string(_value.GetString());
    return {};
  }
  Status ReadNumberText(std::string& out) override {
    if (_kind != ValueKind::Number) return TypeMismatch("a number", _kind);
    out = NumberText(_value);
    return {};
  }
  Status ReadArray(ElementFn element) override {
    if (_kind != ValueKind::Array) return TypeMismatch("an array", _kind);
    for (Element item : _value.items()) {
      // The reader lives for one pass of the loop, so the callback must not keep a reference to
      // it.
      ElementReader reader(item);
      if (Status status = element(reader); !status) return status;
    }
    return {};
  }
  Status ReadObject(MemberFn member) override {
    if (_kind != ValueKind::Object) return TypeMismatch("an object", _kind);
    for (Element::Member m : _value.members()) {
      ElementReader reader(m.value);
      if (Status status = member(m.key, reader); !status) return status;
    }
    return {};
  }
  Status ReadJson(nlohmann::json& out) override {
    out = ToNlohmann(_value);
    return {};
  }
  // The element is already parsed, so there is nothing to step over or check.
  Status Skip() override { return {}; }

 private:
  Element _value;
  ValueKind _kind;
};

}  // namespace

Status ReadElementValue(Element value, ValueReader::ElementFn root) {
  ElementReader reader(value);
  return root(reader);
}

Status ReadElement(std::string_view text, FunctionRef<Status(Element root)> root) {
  // Done before the parser sees the text, as in ParseDom and ParseWithNlohmann.
  if (Status status = backends::RefuseNul(text); !status) return status;
  dom::parser parser(backends::kMaxDepth + 2);
  dom::element parsed;
  if (auto error = parser.parse(text.data(), text.size()).get(parsed))
    return Status::Failure(std::string("JSON text does not parse: ") + simdjson::error_message(error));
  // The parsed element points into memory that the local parser owns. The Element and the string
  // views taken from it are valid only until `root` returns, so anything kept longer must be
  // copied.
  return root(ElementAccess::Wrap(parsed));
}

}  // namespace json
