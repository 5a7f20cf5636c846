/*
 * Reads values out of an nlohmann tree, and builds such a tree from text under a depth limit.
 * DomReader wraps one node by reference and checks its type on each read. For arrays and objects
 * it wraps each child in a short-lived reader, passes that to the callback and stops at the first
 * failed Status. ReadNlohmannValue starts this walk at the root, while ParseDom produces a tree
 * and turns nlohmann's exceptions into a Status.
 */
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/json/backends.h"

namespace json::backends {

namespace {

using Type = nlohmann::json::value_t;

ValueKind KindOf(const nlohmann::json& value) {
  switch (value.type()) {
    case Type::boolean: return ValueKind::Bool;
    case Type::number_integer:
    case Type::number_unsigned:
    case Type::number_float: return ValueKind::Number;
    case Type::string: return ValueKind::String;
    case Type::array: return ValueKind::Array;
    case Type::object: return ValueKind::Object;
    // Binary and discarded values end up here along with null.
    default: return ValueKind::Null;
  }
}

class DomReader final : public ValueReader {
 public:
  explicit DomReader(const nlohmann::json& value) : _value(value) {}

  Status GetKind(ValueKind& kind) override {
    kind = KindOf(_value);
    return {};
  }
  Status ReadBool(bool& out) override {
    if (!_value.is_boolean()) return TypeMismatch("a boolean", KindOf(_value));
    out = _value.get<bool>();
    return {};
  }
  Status ReadInt64(std::int64_t& out) override {
    // is_number_integer also holds for unsigned values, so they are excluded here and go through
    // the range check below.
    if (_value.is_number_integer() && !_value.is_number_unsigned()) {
      out = _value.get<std::int64_t>();
      return {};
    }
    if (_value.is_number_unsigned()) {
      auto number = _value.get<std::uint64_t>();
      // The limit is widened to unsigned so that both sides compare alike: 9223372036854775807
      // passes and 9223372036854775808 is refused.
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Status::Failure("number " + std::to_string(number) + " is out of range");
      out = static_cast<std::int64_t>(number);
      return {};
    }
    if (_value.is_number_float()) return Status::Failure("expected an integer, got " + _value.dump());
    return TypeMismatch("an integer", KindOf(_value));
  }
  Status ReadUInt64(std::uint64_t& out) override {
    if (_value.is_number_unsigned()) {
      out = _value.get<std::uint64_t>();
      return {};
    }
    if (_value.is_number_integer()) return Status::Failure("number " + _value.dump() + " is out of range");
    if (_value.is_number_float()) return Status::Failure("expected an integer, got " + _value.dump());
    return TypeMismatch("an integer", KindOf(_value));
  }
  Status ReadDouble(double& out) override {
    if (!_value.is_number()) return TypeMismatch("a number", KindOf(_value));
    // Integers convert too, and above 2^53 they may round: 9007199254740993 becomes
    // 9007199254740992.
    out = _value.get<double>();
    return {};
  }
  Status ReadString(std::string& out) override {
    if (!_value.is_string()) return TypeMismatch("a string", KindOf(_value));
    out = _value.get_ref<const std::string&>();
    return {};
  }
  Status ReadNumberText(std::string& out) override {
    if (!_value.is_number()) return TypeMismatch("a number", KindOf(_value));
    out = _value.dump();
    return {};
  }
  Status ReadArray(ElementFn element) override {
    if (!_value.is_array()) return TypeMismatch("an array", KindOf(_value));
    for (const auto& item : _value) {
      DomReader reader(item);
      if (Status status = element(reader); !status) return status;
    }
    return {};
  }
  Status ReadObject(MemberFn member) override {
    if (!_value.is_object()) return TypeMismatch("an object", KindOf(_value));
    // An nlohmann object holds each key once and in sorted order, so members arrive by key and not
    // as the document had them.
    for (const auto& [key, item] : _value.items()) {
      DomReader reader(item);
      if (Status status = member(key, reader); !status) return status;
    }
    return {};
  }
  Status ReadJson(nlohmann::json& out) override {
    out = _value;
    return {};
  }
  Status Skip() override { return {}; }

 private:
  // Not a copy: the tree must outlive the reader and stay unchanged while it is read.
  const nlohmann::json& _value;
};

}  // namespace

Status ReadNlohmannValue(const nlohmann::json& value, ValueReader::ElementFn root) {
  DomReader reader(value);
  return root(reader);
}

Status ParseDom(std::string_view text, nlohmann::json& out, std::size_t maxDepth) {
  if (Status status = RefuseNul(text); !status) return status;
  try {
    // A false return from the callback makes nlohmann drop a value but not stop parsing, so the
    // flag carries the verdict out. A syntax error later in the text still throws and is reported
    // instead of the depth.
    bool tooDeep = false;
    nlohmann::json::parser_callback_t limitDepth = [&](int depth, nlohmann::json::parse_event_t event,
                                                       nlohmann::json&) {
      using Event = nlohmann::json::parse_event_t;
      // Depth counts the containers around the new one, from 0 at the root. With maxDepth 2, [[1]]
      // passes at depths 0 and 1, and [[[1]]] trips at 2. With maxDepth 0 only scalars pass.
      if ((event == Event::object_start || event == Event::array_start) && static_cast<std::size_t>(depth) >= maxDepth)
        tooDeep = true;
      return !tooDeep;
    };
    out = nlohmann::json::parse(text.begin(), text.end(), limitDepth);
    // Must come after the parse: `out` then holds only what was left after dropping values, so it
    // is of no use to the caller.
    if (tooDeep) return TooDeep();
  } catch (const nlohmann::json::exception& error) {  // parse errors, and numbers too large for a double
    return Status::Failure(std::string("JSON text does not parse: ") + error.what());
  }
  return {};
}

}  // namespace json::backends
