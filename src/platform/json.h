#pragma once
// JSON reader and writer over record tables (platform/json/record.h).
//
// Reading maps keys to members exactly first, then without regard to letter case,
// skips unknown keys, honours required members and can populate an existing object.
// Keys are read in the order written, a repeated one each time, so the last one wins.
// A number read into a text keeps the text it was written with.
// Writing keeps table order and can leave out null members.
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/element.h"
#include "platform/json/record.h"
#include "platform/json/result.h"
#include "platform/json/value_reader.h"
#include "platform/json/writer.h"

namespace json {

enum class Backend {
  Default,  // the fastest available: simdjson on-demand
  Simdjson,
  Nlohmann,  // nlohmann's parser into a tree; stricter error positions, slower
};

struct ReadOptions {
  Backend backend = Backend::Default;
};

// Parses `text` and hands its root value to `root`. Fails on text that is not one
// complete JSON value, and with whatever `root` returns.
Status Parse(std::string_view text, ValueReader::ElementFn root, const ReadOptions& options = {});

// Reads an already parsed value.
Status ReadValue(const nlohmann::json& value, ValueReader::ElementFn root);

namespace detail {
// A whole document of null is no record: the reader of a record gets a failure, not an empty
// record (a member that is null still reads as empty).
template <class T>
Status ReadDocument(ValueReader& reader, T& value) {
  if constexpr (IsRecord<T>) {
    ValueKind kind = ValueKind::Null;
    if (Status status = reader.GetKind(kind); !status) return status;
    if (kind == ValueKind::Null) return TypeMismatch("an object", kind);
  }
  return Codec<T>::Read(reader, value);
}
}  // namespace detail

template <class T>
Result<T> Deserialize(std::string_view text, const ReadOptions& options = {}) {
  T value{};
  Status status = Parse(
      text, [&](ValueReader& reader) { return detail::ReadDocument(reader, value); }, options);
  if (!status) return status;
  return value;
}

template <class T>
Result<std::vector<T>> DeserializeArray(std::string_view text, const ReadOptions& options = {}) {
  return Deserialize<std::vector<T>>(text, options);
}

template <class T>
Result<T> FromValue(const nlohmann::json& value) {
  T out{};
  Status status = ReadValue(value, [&](ValueReader& reader) { return Codec<T>::Read(reader, out); });
  if (!status) return status;
  return out;
}

template <class T>
Result<T> FromElement(Element value) {
  T out{};
  Status status = ReadElementValue(value, [&](ValueReader& reader) { return Codec<T>::Read(reader, out); });
  if (!status) return status;
  return out;
}

// Fills the members whose keys are present. On failure `existing` is left unchanged.
template <class T>
Status Populate(std::string_view text, T& existing, const ReadOptions& options = {}) {
  T copy = existing;
  Status status = Parse(
      text, [&](ValueReader& reader) { return detail::ReadDocument(reader, copy); }, options);
  if (status) existing = std::move(copy);
  return status;
}

template <class T>
void Write(Writer& writer, const T& value, const WriteOptions& options = {}) {
  Codec<T>::Write(writer, value, options);
}

template <class T>
std::string Serialize(const T& value, const WriteOptions& options = {}) {
  Writer writer(options.indent);
  Codec<T>::Write(writer, value, options);
  return writer.Take();
}

template <class T>
std::string SerializeArray(const std::vector<T>& values, const WriteOptions& options = {}) {
  return Serialize(values, options);
}

}  // namespace json
