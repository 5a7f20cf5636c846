#pragma once
// A read-only view of one value of a parsed JSON document, for readers that look at a value
// more than once (its kind, then its members): two words, copied freely, valid while the
// document it belongs to is. Nothing is converted or copied until asked for.
//
//   json::ReadElement(text, [](json::Element root) -> json::Status {
//     for (json::Element::Member m : root.members()) ...
//   });
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "platform/json/result.h"
#include "platform/json/value_reader.h"

namespace json {

struct ElementAccess;  // the parser backend's side

class Element {
 public:
  struct Member;
  class ArrayRange;
  class ObjectRange;

  ValueKind kind() const { return _kind; }
  bool IsNull() const { return _kind == ValueKind::Null; }
  bool IsBool() const { return _kind == ValueKind::Bool; }
  bool IsNumber() const { return _kind == ValueKind::Number; }
  bool IsString() const { return _kind == ValueKind::String; }
  bool IsArray() const { return _kind == ValueKind::Array; }
  bool IsObject() const { return _kind == ValueKind::Object; }
  // A number written without fraction or exponent that fits 64 bits.
  bool IsInteger() const { return IsNumber() && _number != Number::Double; }
  // An integer above the signed 64-bit range (only GetUInt64 holds it).
  bool IsUnsigned() const { return IsNumber() && _number == Number::UInt64; }

  // Each of these asks for a value of its kind (a number for the numeric ones).
  bool GetBool() const { return _value.boolean; }
  std::int64_t GetInt64() const { return _value.int64; }     // an integer; an unsigned one wraps
  std::uint64_t GetUInt64() const { return _value.uint64; }  // an integer; a negative one wraps
  double GetDouble() const {                                 // any number
    switch (_number) {
      case Number::Int64: return static_cast<double>(_value.int64);
      case Number::UInt64: return static_cast<double>(_value.uint64);
      case Number::Double: break;
    }
    return _value.real;
  }
  float GetFloat() const {  // any number, an integer converted straight to float
    switch (_number) {
      case Number::Int64: return static_cast<float>(_value.int64);
      case Number::UInt64: return static_cast<float>(_value.uint64);
      case Number::Double: break;
    }
    return static_cast<float>(_value.real);
  }
  std::string_view GetString() const { return {_value.text.data, _value.text.size}; }

  // The number of items of an array or members of an object.
  std::size_t size() const;
  ArrayRange items() const;
  ObjectRange members() const;
  // The value of the last member named `key` of an object, as a parsed tree keeps it.
  std::optional<Element> Find(std::string_view key) const;
  // Each member of an object, or item of an array, in turn, in one call into the backend: for
  // readers that visit every value of many small ones.
  void ForEachMember(FunctionRef<void(const Member&)> visit) const;
  void ForEachItem(FunctionRef<void(const Element&)> visit) const;

 private:
  friend struct ElementAccess;
  Element() = default;  // only the backend makes elements, each of a document
  enum class Number : unsigned char { Int64, UInt64, Double };
  // Scalars are read when the element is made; lists and objects keep the backend's reference.
  ValueKind _kind = ValueKind::Null;
  Number _number = Number::Double;
  union {
    bool boolean;
    std::int64_t int64;
    std::uint64_t uint64;
    double real;
    struct {
      const char* data;
      std::size_t size;
    } text;
    alignas(void*) unsigned char reference[2 * sizeof(void*)];
  } _value{};
};

struct Element::Member {
  std::string_view key;
  Element value;
};

class Element::ArrayRange {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Element;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Element;
    Element operator*() const;
    iterator& operator++();
    bool operator==(const iterator& other) const;

   private:
    friend struct ElementAccess;
    alignas(void*) unsigned char _raw[2 * sizeof(void*)]{};
  };
  iterator begin() const { return _begin; }
  iterator end() const { return _end; }

 private:
  friend struct ElementAccess;
  iterator _begin, _end;
};

class Element::ObjectRange {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Member;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Member;
    Member operator*() const;
    iterator& operator++();
    bool operator==(const iterator& other) const;

   private:
    friend struct ElementAccess;
    alignas(void*) unsigned char _raw[2 * sizeof(void*)]{};
  };
  iterator begin() const { return _begin; }
  iterator end() const { return _end; }

 private:
  friend struct ElementAccess;
  iterator _begin, _end;
};

// Parses `text` and hands its root to `root`; the elements are valid only inside the call.
Status ReadElement(std::string_view text, FunctionRef<Status(Element root)> root);

// Reads an element through the record tables (platform/json/record.h).
Status ReadElementValue(Element value, ValueReader::ElementFn root);

}  // namespace json
