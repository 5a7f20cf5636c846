/*
 * Turns C++ values into JSON and back by choosing a Codec for each type at compile time. Reading
 * goes through a ValueReader and writing through a Writer; containers and records call the codecs
 * of their parts, so types nest freely. For a record, RecordTable turns the member list into
 * constant arrays, and its codec looks up each incoming key there, reads into the matching member
 * and then checks that the required ones appeared. Failures come back as a Status, which gains a
 * location prefix at each level it passes on its way out. Reads work in place, so after a failure
 * the target may be partly filled.
 */
#pragma once
// Record tables: a record lists its members once, and the codecs below read and
// write it with any parser backend.
//
//   template <> struct json::Record<BearerToken> {
//     static constexpr auto members = std::tuple{
//         json::Member("Access_token", &BearerToken::Access_token),
//         json::Member("Expires_in", &BearerToken::Expires_in, json::Required)};
//   };
//
// Records that live in another namespace may instead declare, beside the record,
//   constexpr auto JsonMembers(json::For<BearerToken>) { return std::tuple{...}; }
// which is found by argument-dependent lookup.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/value_reader.h"
#include "platform/json/writer.h"

namespace json {

// Bits that combine with |. Both apply to one member; WriteOptions::omitNulls has the effect of
// OmitNull on the whole output.
enum MemberFlags : unsigned {
  NoFlags = 0,
  Required = 1u << 0,  // reading fails when the key is absent
  OmitNull = 1u << 1,  // writing leaves the member out while it is null
};

// One row of a member table. Owner and Type let the table code recover the member's type from the
// row alone, which is how it picks the codec.
template <class T, class F>
struct MemberDef {
  using Owner = T;
  using Type = F;
  // A view of the string literal given to Member, so it stays valid for the whole run.
  std::string_view name;
  F T::*pointer;
  unsigned flags;
};

// Taking the name as an array reference makes the length part of the type. N counts the
// terminating zero, hence N - 1: "Expires_in" arrives with N = 11 and gives a name of 10
// characters.
template <class T, class F, std::size_t N>
constexpr MemberDef<T, F> Member(const char (&name)[N], F T::*pointer, unsigned flags = NoFlags) {
  return MemberDef<T, F>{std::string_view(name, N - 1), pointer, flags};
}

template <class T>
struct Record;  // specialise with `static constexpr auto members = std::tuple{...};`

// An empty tag that carries T. Because T is its template argument, argument-dependent lookup also
// searches T's namespace, which is how JsonMembers is found there.
template <class T>
struct For {};

namespace detail {

template <class T>
concept HasRecordSpecialisation = requires {
  Record<T>::members;
};

template <class T>
concept HasMembersFunction = requires {
  JsonMembers(For<T>{});
};

// A Record specialisation wins when a type has both forms.
template <class T>
constexpr auto MembersOf() {
  if constexpr (HasRecordSpecialisation<T>) {
    return Record<T>::members;
  } else {
    return JsonMembers(For<T>{});
  }
}

}  // namespace detail

template <class T>
concept IsRecord = detail::HasRecordSpecialisation<T> || detail::HasMembersFunction<T>;

// Left undefined, so using a type without a codec fails to compile. Each specialisation provides
// Read, Write and IsNull; IsNull tells the object and map writers whether a value may be left out
// when nulls are omitted.
template <class T>
struct Codec;

// ---- scalars ----

template <>
struct Codec<std::string> {
  // A JSON null leaves the text empty; a number gives its written text.
  static Status Read(ValueReader& reader, std::string& out) {
    // GetKind only looks at the value. The null case must still call Skip, since each value has to
    // be consumed once.
    ValueKind kind = ValueKind::Null;
    if (Status status = reader.GetKind(kind); !status) return status;
    switch (kind) {
      case ValueKind::String: return reader.ReadString(out);
      case ValueKind::Null: out.clear(); return reader.Skip();
      case ValueKind::Number: return reader.ReadNumberText(out);
      default: return TypeMismatch("a string", kind);
    }
  }
  static void Write(Writer& writer, const std::string& value, const WriteOptions&) { writer.String(value); }
  // An empty text is not null, so it is written as "" even with OmitNull.
  static bool IsNull(const std::string&) { return false; }
};

template <>
struct Codec<bool> {
  static Status Read(ValueReader& reader, bool& out) { return reader.ReadBool(out); }
  static void Write(Writer& writer, bool value, const WriteOptions&) { writer.Bool(value); }
  static bool IsNull(bool) { return false; }
};

// Covers the integer types, char among them, which therefore travels as a number. bool is integral
// in C++ too, but has its own codec above.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Codec<T> {
  static Status Read(ValueReader& reader, T& out) {
    if constexpr (std::is_signed_v<T>) {
      std::int64_t number = 0;
      if (Status status = reader.ReadInt64(number); !status) return status;
      // The number is read at 64 bits and narrowed only after this check, so 40000 for a 16-bit
      // signed member fails instead of wrapping. On failure `out` keeps its old value.
      if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max())
        return Status::Failure("number " + std::to_string(number) + " is out of range");
      out = static_cast<T>(number);
    } else {
      std::uint64_t number = 0;
      if (Status status = reader.ReadUInt64(number); !status) return status;
      if (number > std::numeric_limits<T>::max())
        return Status::Failure("number " + std::to_string(number) + " is out of range");
      out = static_cast<T>(number);
    }
    return {};
  }
  static void Write(Writer& writer, T value, const WriteOptions&) {
    if constexpr (std::is_signed_v<T>) {
      writer.Int(value);
    } else {
      writer.UInt(value);
    }
  }
  static bool IsNull(T) { return false; }
};

template <class T>
requires std::is_floating_point_v<T>
struct Codec<T> {
  static Status Read(ValueReader& reader, T& out) {
    double number = 0;
    if (Status status = reader.ReadDouble(number); !status) return status;
    // A double can exceed the range of float: 1e39 is above the largest float, about 3.4e38, and
    // fails here. Lost precision is accepted. The lower bound is lowest(), because min() is the
    // smallest positive normal value for floating types.
    if constexpr (sizeof(T) < sizeof(double)) {
      if (number > std::numeric_limits<T>::max() || number < std::numeric_limits<T>::lowest())
        return Status::Failure("number is out of range");
    }
    out = static_cast<T>(number);
    return {};
  }
  static void Write(Writer& writer, T value, const WriteOptions&) {
    // Float has its own writer call because widening to double first would print extra digits,
    // such as 0.10000000149011612 for 0.1f.
    if constexpr (std::is_same_v<T, float>) {
      writer.Float(value);
    } else {
      writer.Double(static_cast<double>(value));
    }
  }
  static bool IsNull(T) { return false; }
};

// Enumerations travel as their numbers.
template <class T>
requires std::is_enum_v<T>
struct Codec<T> {
  using Underlying = std::underlying_type_t<T>;
  static Status Read(ValueReader& reader, T& out) {
    Underlying number{};
    // The underlying type's codec checks the range, but a number that matches no enumerator is
    // still accepted and stored.
    if (Status status = Codec<Underlying>::Read(reader, number); !status) return status;
    out = static_cast<T>(number);
    return {};
  }
  static void Write(Writer& writer, T value, const WriteOptions& options) {
    Codec<Underlying>::Write(writer, static_cast<Underlying>(value), options);
  }
  static bool IsNull(T) { return false; }
};

template <>
struct Codec<nlohmann::json> {
  static Status Read(ValueReader& reader, nlohmann::json& out) { return reader.ReadJson(out); }
  static void Write(Writer& writer, const nlohmann::json& value, const WriteOptions&) { writer.Json(value); }
  static bool IsNull(const nlohmann::json& value) { return value.is_null(); }
};

// ---- containers ----

template <class T>
struct Codec<std::optional<T>> {
  static Status Read(ValueReader& reader, std::optional<T>& out) {
    ValueKind kind = ValueKind::Null;
    if (Status status = reader.GetKind(kind); !status) return status;
    if (kind == ValueKind::Null) {
      out.reset();
      return reader.Skip();
    }
    // An existing value is kept and read into, so a record inside an optional is populated:
    // members whose keys are absent keep what they had.
    if (!out) out.emplace();
    return Codec<T>::Read(reader, *out);
  }
  static void Write(Writer& writer, const std::optional<T>& value, const WriteOptions& options) {
    if (value) {
      Codec<T>::Write(writer, *value, options);
    } else {
      writer.Null();
    }
  }
  static bool IsNull(const std::optional<T>& value) { return !value.has_value(); }
};

// A shared record: null reads as none; anything else into a new object, so that holders of the
// old one keep it unchanged.
template <class T>
struct Codec<std::shared_ptr<T>> {
  static Status Read(ValueReader& reader, std::shared_ptr<T>& out) {
    ValueKind kind = ValueKind::Null;
    if (Status status = reader.GetKind(kind); !status) return status;
    if (kind == ValueKind::Null) {
      out.reset();
      return reader.Skip();
    }
    auto fresh = std::make_shared<T>();
    // On failure `out` still points to the old object. On success, members whose keys are absent
    // hold the defaults of T, not the old object's values.
    if (Status status = Codec<T>::Read(reader, *fresh); !status) return status;
    out = std::move(fresh);
    return {};
  }
  static void Write(Writer& writer, const std::shared_ptr<T>& value, const WriteOptions& options) {
    if (value) {
      Codec<T>::Write(writer, *value, options);
    } else {
      writer.Null();
    }
  }
  static bool IsNull(const std::shared_ptr<T>& value) { return value == nullptr; }
};

// A list is replaced as a whole; null reads as an empty list.
template <class T>
struct Codec<std::vector<T>> {
  static Status Read(ValueReader& reader, std::vector<T>& out) {
    ValueKind kind = ValueKind::Null;
    if (Status status = reader.GetKind(kind); !status) return status;
    // Clearing comes before the kind check, so a value of the wrong kind also leaves the list
    // empty.
    out.clear();
    if (kind == ValueKind::Null) return reader.Skip();
    if (kind != ValueKind::Array) return TypeMismatch("an array", kind);
    return reader.ReadArray([&](ValueReader& element) -> Status {
      // The element is appended before it is read, so size() - 1 is its index. A boolean as the
      // third item of a text list in member "Tags" ends up as "Tags: [2]: expected a string, got a
      // boolean".
      Status status = Codec<T>::Read(element, out.emplace_back());
      return status.At("[" + std::to_string(out.size() - 1) + "]");
    });
  }
  static void Write(Writer& writer, const std::vector<T>& value, const WriteOptions& options) {
    writer.BeginArray();
    for (const T& element : value) Codec<T>::Write(writer, element, options);
    writer.EndArray();
  }
  static bool IsNull(const std::vector<T>&) { return false; }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static Status Read(ValueReader& reader, std::map<std::string, T>& out) {
    ValueKind kind = ValueKind::Null;
    if (Status status = reader.GetKind(kind); !status) return status;
    // The map is replaced as a whole; entries from before the read do not survive, even when the
    // read fails.
    out.clear();
    if (kind == ValueKind::Null) return reader.Skip();
    if (kind != ValueKind::Object) return TypeMismatch("an object", kind);
    return reader.ReadObject([&](std::string_view key, ValueReader& value) -> Status {
      // A repeated key reads into the entry already made for it, so for record values the second
      // object is laid over the first.
      Status status = Codec<T>::Read(value, out[std::string(key)]);
      return status.At(key);
    });
  }
  static void Write(Writer& writer, const std::map<std::string, T>& value, const WriteOptions& options) {
    writer.BeginObject();
    for (const auto& [key, element] : value) {
      // Map entries have no flags of their own; omission depends on the options alone.
      if (options.omitNulls && Codec<T>::IsNull(element)) continue;
      writer.Key(key);
      Codec<T>::Write(writer, element, options);
    }
    writer.EndObject();
  }
  static bool IsNull(const std::map<std::string, T>&) { return false; }
};

// ---- records ----

namespace detail {

template <class T>
struct RecordTable {
  static constexpr auto members = MembersOf<T>();
  static constexpr std::size_t count = std::tuple_size_v<decltype(members)>;
  // The limit comes from the 64-bit masks, which give each member one bit.
  static_assert(count <= 64, "a record table holds at most 64 members");

  static constexpr std::array<std::string_view, count> names = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, count>{std::get<I>(members).name...};
  }
  (std::make_index_sequence<count>{});

  static constexpr std::uint64_t required = []<std::size_t... I>(std::index_sequence<I...>) {
    return ((std::get<I>(members).flags & Required ? std::uint64_t{1} << I : 0) | ... | 0);
  }
  (std::make_index_sequence<count>{});

  template <std::size_t I>
  static Status ReadMember(ValueReader& reader, T& object) {
    constexpr auto member = std::get<I>(members);
    using F = typename decltype(member)::Type;
    return Codec<F>::Read(reader, object.*member.pointer);
  }

  using Reader = Status (*)(ValueReader&, T&);
  // Members differ in type, so each gets its own ReadMember instance with a common signature. The
  // array lets an index found at run time select the right one.
  static constexpr std::array<Reader, count> readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Reader, count>{&ReadMember<I>...};
  }
  (std::make_index_sequence<count>{});

  // True when no two names are equal without regard to case.
  static constexpr bool distinctFolded = [] {
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t j = i + 1; j < count; ++j)
        if (EqualsIgnoreCase(names[i], names[j])) return false;
    return true;
  }();

  // Exact name first, then the first member equal without regard to case. Keys
  // usually come in table order, so the member after the last one found is tried
  // first; when names are distinct without case, a folded match there is the answer.
  static int Find(std::string_view key, std::size_t hint) {
    // After the last member the hint equals count, and the search goes straight to the scans
    // below.
    if (hint < count) {
      if (names[hint] == key) return static_cast<int>(hint);
      // Without distinctFolded this could pick wrongly: with names "id" and "ID", hint 0 and key
      // "ID", the folded match would return 0 although member 1 matches exactly.
      if (distinctFolded && EqualsIgnoreCase(names[hint], key)) return static_cast<int>(hint);
    }
    // The exact scan covers the whole table before the folded one starts, so an exact name wins
    // wherever it stands.
    for (std::size_t i = 0; i < count; ++i)
      if (names[i] == key) return static_cast<int>(i);
    for (std::size_t i = 0; i < count; ++i)
      if (EqualsIgnoreCase(names[i], key)) return static_cast<int>(i);
    return -1;
  }

  // The comma fold runs one lambda per member in table order. The lambda is there so that `return`
  // skips just the current member.
  static void Write(Writer& writer, const T& object, const WriteOptions& options) {
    writer.BeginObject();
    std::apply(
        [&](const auto&... member) {
          (
              [&] {
                using F = typename std::remove_cvref_t<decltype(member)>::Type;
                const F& value = object.*member.pointer;
                if ((options.omitNulls || (member.flags & OmitNull)) && Codec<F>::IsNull(value)) return;
                writer.Key(member.name);
                Codec<F>::Write(writer, value, options);
              }(),
              ...);
        },
        members);
    writer.EndObject();
  }
};

}  // namespace detail

// Keys fill members (see RecordTable::Find); unknown keys are skipped; keys that are
// absent leave their members as they were, so the same code populates an object.
template <class T>
requires IsRecord<T>
struct Codec<T> {
  using Table = detail::RecordTable<T>;

  static Status Read(ValueReader& reader, T& object) {
    ValueKind kind = ValueKind::Null;
    if (Status status = reader.GetKind(kind); !status) return status;
    if (kind == ValueKind::Null) {
      // A null resets the whole record to its defaults and succeeds without checking the required
      // members.
      object = T{};
      return reader.Skip();
    }
    if (kind != ValueKind::Object) return TypeMismatch("an object", kind);
    std::uint64_t seen = 0;
    std::size_t hint = 0;
    Status status = reader.ReadObject([&](std::string_view key, ValueReader& value) -> Status {
      int index = Table::Find(key, hint);
      if (index < 0) return value.Skip();
      // The next key is expected to name the following member. Unknown keys return before this, so
      // they leave the hint in place.
      hint = static_cast<std::size_t>(index) + 1;
      // Marked by the key's presence, before the value is read, so a required member given as null
      // counts as present.
      seen |= std::uint64_t{1} << index;
      Status read = Table::readers[static_cast<std::size_t>(index)](value, object);
      return read.At(Table::names[static_cast<std::size_t>(index)]);
    });
    if (!status) return status;
    // With required 101 and seen 001 in binary, missing is 100 and member 2 is reported. When
    // several are missing, the error names the first in table order.
    if (std::uint64_t missing = Table::required & ~seen; missing != 0) {
      for (std::size_t i = 0; i < Table::count; ++i)
        if (missing & (std::uint64_t{1} << i))
          return Status::Failure("required member '" + std::string(Table::names[i]) + "' is missing");
    }
    return {};
  }
  static void Write(Writer& writer, const T& object, const WriteOptions& options) {
    Table::Write(writer, object, options);
  }
  // A record held by value is never null; to be left out it has to sit in an optional or a
  // shared_ptr.
  static bool IsNull(const T&) { return false; }
};

}  // namespace json
