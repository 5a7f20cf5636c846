#pragma once
// Removal of secrets from log text. Shared by the engine log and the request trace.
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// Replaces, in this order: every registered secret value; the values of sensitive form fields
// (name=value), JSON members ("name":"value") and "name: value" pairs; the credentials of
// "Authorization" values and of any "Bearer <token>". Returns the text unchanged (one copy)
// when nothing matches. `secrets` must be sorted longest first so overlapping ones redact fully.
std::string RedactText(std::string_view text, const std::vector<std::string>& secrets);

// True for the member and field names whose values are never logged (case-insensitive).
bool IsSensitiveName(std::string_view name);

inline constexpr std::string_view kRedacted = "***";

}  // namespace runtime
