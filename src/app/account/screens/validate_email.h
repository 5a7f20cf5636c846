#pragma once
// The e-mail test the sign-up and recovery screens share. It looks for a plausible address
// anywhere in the text (not anchored), with Cyrillic letters allowed in the domain.
#include <string_view>

class ValidateEmail {
 public:
  ValidateEmail() = delete;
  static bool IsValid(std::string_view email);
};
