/*
 * Maps the answer's JSON keys onto plain structs, one message and optional lists of texts per form
 * field, through the two JsonMembers tables, whose key strings must stay in step with the server.
 */
#pragma once
// The server's validation-error answer (HTTP 422).
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/json.h"

namespace TesmarGroup::Network {

struct Errors {
  // Absent lists stay empty (null).
  std::optional<std::vector<std::string>> username;
  std::optional<std::vector<std::string>> email;
  std::optional<std::vector<std::string>> cardNo;
};

struct ErrorJSON {
  std::string message;
  // Test this before reaching for a list inside it, and then test the list: either level can be
  // unset.
  std::optional<Errors> errors;
};

constexpr auto JsonMembers(json::For<Errors>) {
  return std::tuple{json::Member("username", &Errors::username), json::Member("email", &Errors::email),
                    json::Member("cardNo", &Errors::cardNo)};
}

constexpr auto JsonMembers(json::For<ErrorJSON>) {
  return std::tuple{json::Member("message", &ErrorJSON::message), json::Member("errors", &ErrorJSON::errors)};
}

}  // namespace TesmarGroup::Network
