#pragma once
// The reading side of a parser, as the record tables see it. Each parser backend
// implements ValueReader, so records never depend on which parser reads them.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/json/result.h"

namespace json {

// A non-owning reference to a callable; cheaper than std::function on hot paths.
template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
      FunctionRef(F&& callable)  // NOLINT: implicit by design
      : _object(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        _call([](void* object, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return _call(_object, std::forward<Args>(args)...); }

 private:
  void* _object;
  R (*_call)(void*, Args...);
};

enum class ValueKind { Null, Bool, Number, String, Array, Object };

inline const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Null: return "null";
    case ValueKind::Bool: return "a boolean";
    case ValueKind::Number: return "a number";
    case ValueKind::String: return "a string";
    case ValueKind::Array: return "an array";
    case ValueKind::Object: return "an object";
  }
  return "a value";
}

// One JSON value at the reader's position. Every value must be read or skipped once.
class ValueReader {
 public:
  using ElementFn = FunctionRef<Status(ValueReader& element)>;
  using MemberFn = FunctionRef<Status(std::string_view key, ValueReader& value)>;

  virtual ~ValueReader() = default;
  virtual Status GetKind(ValueKind& kind) = 0;
  virtual Status ReadBool(bool& out) = 0;
  virtual Status ReadInt64(std::int64_t& out) = 0;
  virtual Status ReadUInt64(std::uint64_t& out) = 0;
  virtual Status ReadDouble(double& out) = 0;
  virtual Status ReadString(std::string& out) = 0;
  // A number as the text it was written with (for string members fed a number).
  virtual Status ReadNumberText(std::string& out) = 0;
  virtual Status ReadArray(ElementFn element) = 0;
  virtual Status ReadObject(MemberFn member) = 0;
  virtual Status ReadJson(nlohmann::json& out) = 0;
  // Consumes the value, still failing on malformed text inside it.
  virtual Status Skip() = 0;
};

inline Status TypeMismatch(const char* expected, ValueKind actual) {
  return Status::Failure(std::string("expected ") + expected + ", got " + KindName(actual));
}

}  // namespace json
