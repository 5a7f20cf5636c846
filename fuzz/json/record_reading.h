#pragma once
// What every JSON target does with one input under one backend: read it as a record, as a list of
// records and into an existing record, and check that what was read writes and reads back the same.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/json/sample_record.h"

namespace fuzzing {

// Control bytes (a NUL among them) shown as \xNN, so the whole input reaches the log.
inline std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\n') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

[[noreturn]] inline void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s\n%s\n", what, Printable(detail).c_str());
  std::abort();
}

// The written text of a record read from `text`, or empty when reading failed.
inline std::string ReadAndWrite(std::string_view text, json::Backend backend, std::string* error = nullptr) {
  json::ReadOptions options{backend};
  auto record = json::Deserialize<Sample>(text, options);
  if (!record) {
    if (error) *error = record.Error();
    return {};
  }
  std::string written = json::Serialize(*record);
  // What the writer produced must read back to the same record.
  auto again = json::Deserialize<Sample>(written, options);
  if (!again) Fail("written record does not read back", written + "\n" + again.Error());
  if (json::Serialize(*again) != written) Fail("written record reads back different", written);
  return written;
}

inline void ReadEveryWay(std::string_view text, json::Backend backend) {
  ReadAndWrite(text, backend);
  json::ReadOptions options{backend};
  (void)json::DeserializeArray<Sample>(text, options);

  Sample existing;
  existing.text = "kept";
  existing.numbers = {1, 2};
  const std::string before = json::Serialize(existing);
  json::Status status = json::Populate(text, existing, options);
  // A failed populate leaves the record as it was.
  if (!status && json::Serialize(existing) != before) Fail("failed populate changed the record", text);
}

}  // namespace fuzzing
