#pragma once
// Regular expressions over UTF-8 text (RE2 syntax: no back-references or look-around,
// and matching time stays linear in the input). Case-insensitive matching folds
// Unicode letters, Cyrillic included.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace regex {

enum class RegexOptions : unsigned {
  None = 0,
  IgnoreCase = 1u << 0,
  Multiline = 1u << 1,   // ^ and $ also match at line breaks
  Singleline = 1u << 2,  // . also matches a line break
};

constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) {
  return static_cast<RegexOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasOption(RegexOptions set, RegexOptions option) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}

struct Group {
  bool success = false;
  std::size_t index = 0;  // byte offset in the input
  std::string value;
};

struct Match {
  std::size_t index = 0;  // byte offset of the whole match
  std::string value;
  std::vector<Group> groups;              // groups[0] is the whole match
  std::map<std::string, int> groupNames;  // named groups to their numbers

  // The group by name; an unmatched group when there is no such name.
  const Group& Named(const std::string& name) const;
};

class Regex {
 public:
  explicit Regex(std::string_view pattern, RegexOptions options = RegexOptions::None);

  // An invalid pattern gives a Regex that matches nothing and says why.
  bool Ok() const;
  const std::string& Error() const;
  const std::string& Pattern() const { return _pattern; }

  // True when the pattern matches anywhere in the input.
  bool IsMatch(std::string_view input) const;
  // True when the pattern matches the whole input.
  bool FullMatch(std::string_view input) const;
  // The leftmost match at or after byte offset `start`.
  std::optional<Match> FirstMatch(std::string_view input, std::size_t start = 0) const;
  // Every match, left to right, not overlapping.
  std::vector<Match> Matches(std::string_view input) const;
  // Replaces every match. In `replacement`, $0 or $& is the match, $1 or ${1} a group,
  // ${name} a named group and $$ a dollar sign; references to no group stay as written.
  std::string Replace(std::string_view input, std::string_view replacement) const;

 private:
  struct Impl;
  std::string _pattern;
  std::shared_ptr<const Impl> _impl;
};

}  // namespace regex
