#pragma once
// Errors as values for the JSON reader: a Status is success or a text saying what
// failed and where; a Result<T> is a value or such a text.
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace json {

class Status {
 public:
  Status() = default;
  static Status Failure(std::string error) {
    Status status;
    status._error = error.empty() ? std::string("failed") : std::move(error);
    return status;
  }

  bool Ok() const { return _error.empty(); }
  explicit operator bool() const { return Ok(); }
  const std::string& Error() const { return _error; }

  // Puts the location of a nested failure in front of its text, innermost last.
  Status& At(std::string_view where) {
    if (!Ok()) _error = std::string(where) + ": " + _error;
    return *this;
  }

 private:
  std::string _error;
};

template <class T>
class Result {
 public:
  Result(T value) : _state(std::in_place_index<0>, std::move(value)) {}
  Result(Status failure) : _state(std::in_place_index<1>, failure.Ok() ? std::string("failed") : failure.Error()) {}
  static Result Failure(std::string error) { return Result(Status::Failure(std::move(error))); }

  bool Ok() const { return _state.index() == 0; }
  explicit operator bool() const { return Ok(); }
  T& Value() & { return std::get<0>(_state); }
  const T& Value() const& { return std::get<0>(_state); }
  T&& Value() && { return std::get<0>(std::move(_state)); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }
  // Empty when Ok().
  const std::string& Error() const {
    static const std::string none;
    return Ok() ? none : std::get<1>(_state);
  }

 private:
  std::variant<T, std::string> _state;
};

}  // namespace json
