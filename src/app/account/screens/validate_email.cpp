/*
 * Tests text against one address pattern, built on the first call and reused by later ones.
 */
#include "app/account/screens/validate_email.h"

#include "platform/regex.h"

bool ValidateEmail::IsValid(std::string_view email) {
  static const regex::Regex pattern(R"([.\-_a-z0-9]+@([a-z0-9а-я][\-a-zа-я0-9]+\.)+[a-zа-я]{2,6})",
                                    regex::RegexOptions::IgnoreCase);
  return pattern.IsMatch(email);
}
