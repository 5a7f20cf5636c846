// simdjson on-demand reading: values are parsed as the record tables ask for them,
// with no document tree in between.
#include <simdjson.h>

#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/json/backends.h"

namespace json::backends {

namespace {

namespace ondemand = simdjson::ondemand;
// The readers count depth themselves. Their limit must lie below the library's own, so that deep
// nesting ends in TooDeep() and not in a simdjson error.
static_assert(kMaxDepth + 2 < simdjson::DEFAULT_MAX_DEPTH);

Status Malformed(simdjson::error_code error) {
  return Status::Failure(std::string("JSON text does not parse: ") + simdjson::error_message(error));
}

ValueKind KindOf(ondemand::json_type type) {
  switch (type) {
    case ondemand::json_type::array: return ValueKind::Array;
    case ondemand::json_type::object: return ValueKind::Object;
    case ondemand::json_type::number: return ValueKind::Number;
    case ondemand::json_type::string: return ValueKind::String;
    case ondemand::json_type::boolean: return ValueKind::Bool;
    case ondemand::json_type::null: return ValueKind::Null;
  }
  // Reached only for a type that no case names. Skip asks is_null about such a value before
  // accepting it.
  return ValueKind::Null;
}

// A value hands out its token directly, while a document wraps it in a result. The two overloads
// let the reader template use one name for both; a failed lookup gives an empty token.
std::string_view RawToken(ondemand::value& value) { return value.raw_json_token(); }
std::string_view RawToken(ondemand::document& document) {
  std::string_view token;
  if (document.raw_json_token().get(token) != simdjson::SUCCESS) return {};
  return token;
}

// Counts the digits before the exponent, leading zeros included: -12.50e3 has 4 and 0.001 also has
// 4. Counting too many only costs ReadDouble a second, exact read.
std::size_t MantissaDigits(std::string_view token) {
  std::size_t digits = 0;
  for (char c : token) {
    if (c == 'e' || c == 'E') break;
    if (c >= '0' && c <= '9') ++digits;
  }
  return digits;
}

// A raw token runs on to the start of the next one, so "12 \n" has to become "12" before it is
// quoted in a message or compared with where from_chars stopped.
std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Reads the whole document or one value inside it. On-demand values are read once, moving forward
// through the text, so what a message needs is generally fetched before the read. `depth` is the
// number of containers around the value, 0 for the root.
template <class V>
class OnDemandReader final : public ValueReader {
 public:
  OnDemandReader(V& value, std::size_t depth) : _value(value), _depth(depth) {}

  // Asked by the codec and again by the read it chooses: looked up once.
  Status GetKind(ValueKind& kind) override {
    if (!_kindKnown) {
      ondemand::json_type type;
      if (auto error = _value.type().get(type)) return Malformed(error);
      _kind = KindOf(type);
      _kindKnown = true;
    }
    kind = _kind;
    return {};
  }

  Status ReadBool(bool& out) override {
    if (Status status = Expect(ValueKind::Bool, "a boolean"); !status) return status;
    // The kind is judged by the first character alone, so "trux" passes Expect and is refused only
    // here.
    if (auto error = _value.get_bool().get(out)) return Malformed(error);
    return {};
  }

  Status ReadInt64(std::int64_t& out) override {
    if (Status status = Expect(ValueKind::Number, "an integer"); !status) return status;
    // The token is only needed to say what failed; the value keeps its start when a read fails.
    const auto error = _value.get_int64().get(out);
    if (error == simdjson::SUCCESS) return {};
    return Integer(error, TrimRight(RawToken(_value)));
  }

  Status ReadUInt64(std::uint64_t& out) override {
    if (Status status = Expect(ValueKind::Number, "an integer"); !status) return status;
    // Taken before the read, which moves past the token.
    std::string_view token = TrimRight(RawToken(_value));
    if (!token.empty() && token.front() == '-') {
      // The value is thrown away. The read is there so that broken text such as -1x is reported as
      // malformed before the range message is considered.
      double ignored;
      if (auto error = _value.get_double().get(ignored)) return Malformed(error);
      return Status::Failure("number " + std::string(token) + " is out of range");
    }
    return Integer(_value.get_uint64().get(out), token);
  }

  Status ReadDouble(double& out) override {
    if (Status status = Expect(ValueKind::Number, "a number"); !status) return status;
    std::string_view token = TrimRight(RawToken(_value));
    if (auto error = _value.get_double().get(out)) return Malformed(error);
    // simdjson's portable kernel misreads some mantissas longer than 19 digits (a 57-digit
    // 0.777... came back as 8e-39); the standard library reads those exactly.
    if (MantissaDigits(token) > 19) {
      double exact = 0;
      auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), exact);
      // The second result counts only if from_chars used the whole token without a range error;
      // otherwise simdjson's value stays.
      if (ec == std::errc() && end == token.data() + token.size()) out = exact;
    }
    return {};
  }

  Status ReadString(std::string& out) override {
    if (Status status = Expect(ValueKind::String, "a string"); !status) return status;
    std::string_view text;
    if (auto error = _value.get_string().get(text)) return Malformed(error);
    // The view points into the parser's own string buffer, so the text is copied out for the
    // caller.
    out.assign(text.data(), text.size());
    return {};
  }

  Status ReadNumberText(std::string& out) override {
    if (Status status = Expect(ValueKind::Number, "a number"); !status) return status;
    std::string_view token = TrimRight(RawToken(_value));
    double ignored;  // parsing checks the number's form and consumes it
    if (auto error = _value.get_double().get(ignored)) return Malformed(error);
    out.assign(token.data(), token.size());
    return {};
  }

  Status ReadArray(ElementFn element) override {
    if (Status status = Expect(ValueKind::Array, "an array"); !status) return status;
    // A container with kMaxDepth others around it is refused even when empty, while a scalar there
    // can still be read. This also bounds the recursion in Skip.
    if (_depth >= kMaxDepth) return TooDeep();
    ondemand::array array;
    if (auto error = _value.get_array().get(array)) return Malformed(error);
    for (auto item : array) {
      ondemand::value value;
      if (auto error = item.get(value)) return Malformed(error);
      OnDemandReader<ondemand::value> reader(value, _depth + 1);
      // An element that the callback leaves unread is merely stepped over and not checked. A
      // callback with no use for it must call Skip to have its syntax verified.
      if (Status status = element(reader); !status) return status;
    }
    return {};
  }

  Status ReadObject(MemberFn member) override {
    if (Status status = Expect(ValueKind::Object, "an object"); !status) return status;
    if (_depth >= kMaxDepth) return TooDeep();
    ondemand::object object;
    if (auto error = _value.get_object().get(object)) return Malformed(error);
    for (auto item : object) {
      std::string_view key;
      if (auto error = item.unescaped_key().get(key)) return Malformed(error);
      ondemand::value value;
      if (auto error = item.value().get(value)) return Malformed(error);
      OnDemandReader<ondemand::value> reader(value, _depth + 1);
      if (Status status = member(key, reader); !status) return status;
    }
    return {};
  }

  // Cuts out the value's own text and lets ParseDom build the tree from it. A container's text
  // comes from to_json_string, which also moves past it. A scalar's token is taken first, and Skip
  // then checks and consumes the value.
  Status ReadJson(nlohmann::json& out) override {
    ValueKind kind = ValueKind::Null;
    if (Status status = GetKind(kind); !status) return status;
    std::string_view text;
    if (kind == ValueKind::Array || kind == ValueKind::Object) {
      if (auto error = simdjson::to_json_string(_value).get(text)) return Malformed(error);
    } else {
      text = TrimRight(RawToken(_value));
      if (Status status = Skip(); !status) return status;
    }
    // The nested parse gets only the levels that are left. Readers are made one level below a
    // container that passed the depth check, so _depth never exceeds kMaxDepth and the subtraction
    // cannot wrap. At the limit it gives 0, which still admits scalars.
    return ParseDom(text, out, kMaxDepth - _depth);
  }

  // On-demand skipping does not check what it skips; walking the value does.
  Status Skip() override {
    ValueKind kind = ValueKind::Null;
    if (Status status = GetKind(kind); !status) return status;
    switch (kind) {
      // Each element is skipped by its own reader, so a mistake at any level inside comes back as
      // this call's Status.
      case ValueKind::Array: return ReadArray([](ValueReader& element) { return element.Skip(); });
      case ValueKind::Object: return ReadObject([](std::string_view, ValueReader& value) { return value.Skip(); });
      case ValueKind::Number: {
        double ignored;
        if (auto error = _value.get_double().get(ignored)) return Malformed(error);
        return {};
      }
      case ValueKind::String: {
        std::string_view ignored;
        if (auto error = _value.get_string().get(ignored)) return Malformed(error);
        return {};
      }
      case ValueKind::Bool: {
        bool ignored;
        if (auto error = _value.get_bool().get(ignored)) return Malformed(error);
        return {};
      }
      case ValueKind::Null: {
        bool isNull = false;
        if (auto error = _value.is_null().get(isNull)) return Malformed(error);
        // A token that starts like null but is something else gets this far, and is turned into a
        // syntax error.
        if (!isNull) return Malformed(simdjson::N_ATOM_ERROR);
        return {};
      }
    }
    return {};
  }

 private:
  // Runs ahead of the typed reads. Looking up the kind consumes nothing, so after a mismatch the
  // value can still be read as what it is.
  Status Expect(ValueKind expected, const char* name) {
    ValueKind kind = _kind;
    if (!_kindKnown)
      if (Status status = GetKind(kind); !status) return status;
    if (kind != expected) return TypeMismatch(name, kind);
    return {};
  }

  // Names the number in the two errors that concern its type or size, in the wording of the
  // nlohmann readers. The remaining errors are faults in the text.
  static Status Integer(simdjson::error_code error, std::string_view token) {
    switch (error) {
      case simdjson::SUCCESS: return {};
      case simdjson::INCORRECT_TYPE: return Status::Failure("expected an integer, got " + std::string(token));
      case simdjson::NUMBER_OUT_OF_RANGE: return Status::Failure("number " + std::string(token) + " is out of range");
      default: return Malformed(error);
    }
  }

  // Reads go through this reference and advance the underlying document, so the value must outlive
  // the reader.
  V& _value;
  std::size_t _depth;
  ValueKind _kind = ValueKind::Null;
  bool _kindKnown = false;
};

// One parser and padded buffer per thread, reused; a nested parse gets its own.
struct ParserSlot {
  ondemand::parser parser;
  std::vector<char> buffer;
  bool busy = false;
};

Status ParseWith(ParserSlot& slot, std::string_view text, ValueReader::ElementFn root) {
  // simdjson may load bytes beyond the end of the text, so it requires SIMDJSON_PADDING extra ones
  // that belong to the buffer.
  slot.buffer.resize(text.size() + simdjson::SIMDJSON_PADDING);
  // An empty view may have a null pointer, which memcpy does not allow even for zero bytes.
  if (!text.empty()) std::memcpy(slot.buffer.data(), text.data(), text.size());
  // The buffer is reused, so a shorter text would otherwise be followed by the remains of a longer
  // one.
  std::memset(slot.buffer.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
  ondemand::document document;
  if (auto error = slot.parser.iterate(slot.buffer.data(), text.size(), slot.buffer.size()).get(document))
    return Malformed(error);
  OnDemandReader<ondemand::document> reader(document, 0);
  if (Status status = root(reader); !status) return status;
  // Anything after the one value (a second value, a stray bracket) is an error.
  const char* location = nullptr;
  // OUT_OF_BOUNDS means that all tokens are used up. "1 2" fails here after the 1 is read, and so
  // does a `root` that returns success without reading its value.
  if (document.current_location().get(location) != simdjson::OUT_OF_BOUNDS)
    return Status::Failure("JSON text does not parse: unexpected content after the value");
  return {};
}

}  // namespace

Status ParseWithSimdjson(std::string_view text, ValueReader::ElementFn root) {
  thread_local ParserSlot slot;
  // True when a callback parses another text while this thread's outer parse is still running.
  // Sharing the slot would overwrite the buffer and parser state that the outer document still
  // reads from.
  if (slot.busy) {
    ParserSlot nested;
    return ParseWith(nested, text, root);
  }
  // Clears the flag on every way out, a callback's exception included; left set, it would send
  // each later parse on this thread to a fresh slot.
  struct Claim {
    ParserSlot& slot;
    explicit Claim(ParserSlot& s) : slot(s) { slot.busy = true; }
    ~Claim() { slot.busy = false; }
  } claim(slot);
  return ParseWith(slot, text, root);
}

}  // namespace json::backends
