/*
 * Wraps RE2 and returns matches as copied text with byte offsets into the input. The constructor
 * compiles the pattern once; an invalid one does not throw but leaves a message in Error, after
 * which searches find nothing and Replace returns its input unchanged. Searches fill pieces that
 * point into the caller's input, and MakeMatch or Substitute copies from them before the next
 * search overwrites them. Repeated searches pass the whole input with a start position, not a cut
 * string, so "^a" matches "aa" once.
 */
#include "platform/regex.h"

#include <re2/re2.h>

namespace regex {

struct Regex::Impl {
  explicit Impl(const std::string& pattern, const RE2::Options& options) : re(pattern, options) {}
  RE2 re;
  std::string error;
};

namespace {

// Reads a character's length from its first byte: 0xD0 gives 2, 0xE2 gives 3. ASCII and stray
// continuation bytes give 1, so a caller's scan moves on even in malformed text.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Runs one search; `groups` gets the whole match and every capturing group.
bool Search(const RE2& re, std::string_view input, std::size_t start, RE2::Anchor anchor,
            std::vector<re2::StringPiece>& groups) {
  // Slot 0 is the whole match, so "(a)(b)" needs three entries.
  groups.assign(static_cast<std::size_t>(re.NumberOfCapturingGroups()) + 1, re2::StringPiece());
  return re.Match(re2::StringPiece(input.data(), input.size()), start, input.size(), anchor, groups.data(),
                  static_cast<int>(groups.size()));
}

Match MakeMatch(const RE2& re, std::string_view input, const std::vector<re2::StringPiece>& pieces) {
  Match match;
  match.groups.reserve(pieces.size());
  for (const re2::StringPiece& piece : pieces) {
    Group group;
    // A null pointer marks a group that took no part, while one that matched empty text normally
    // points into the input. For "(a)|(b)" on "b", group 1 stays unset and group 2 has index 0 and
    // value "b".
    if (piece.data() != nullptr) {
      group.success = true;
      group.index = static_cast<std::size_t>(piece.data() - input.data());
      group.value.assign(piece.data(), piece.size());
    }
    match.groups.push_back(std::move(group));
  }
  match.index = match.groups[0].index;
  match.value = match.groups[0].value;
  match.groupNames = re.NamedCapturingGroups();
  return match;
}

void AppendGroup(std::string& out, const std::vector<re2::StringPiece>& pieces, std::size_t number) {
  const re2::StringPiece& piece = pieces[number];
  if (piece.data() != nullptr) out.append(piece.data(), piece.size());
}

// Expands $$, $&, $1 and ${name} in the replacement. A dollar that begins none of these is written
// as it stands, and the characters after it are then copied like any others.
void Substitute(std::string& out, const RE2& re, std::string_view replacement,
                const std::vector<re2::StringPiece>& pieces) {
  const std::size_t groupCount = pieces.size() - 1;
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    char c = replacement[i];
    if (c != '$' || i + 1 == replacement.size()) {
      out.push_back(c);
      continue;
    }
    char next = replacement[i + 1];
    if (next == '$') {
      out.push_back('$');
      ++i;
    } else if (next == '&') {
      AppendGroup(out, pieces, 0);
      ++i;
    } else if (next >= '0' && next <= '9') {
      // The longest run of digits that still names a group.
      std::size_t number = 0;
      std::size_t end = i + 1;
      while (end < replacement.size() && replacement[end] >= '0' && replacement[end] <= '9') {
        std::size_t candidate = number * 10 + static_cast<std::size_t>(replacement[end] - '0');
        // With two groups, "$12" takes 1, stops because 12 is above 2, and gives group 1 followed
        // by "2"; with twelve groups it gives group 12. Stopping here also keeps the number from
        // overflowing.
        if (candidate > groupCount) break;
        number = candidate;
        ++end;
      }
      // Not even the first digit names a group: with two groups, "$5" stays "$5".
      if (end == i + 1) {
        out.push_back('$');
        continue;
      }
      AppendGroup(out, pieces, number);
      // The loop's own increment then lands on the first character after the digits.
      i = end - 1;
    } else if (next == '{') {
      std::size_t close = replacement.find('}', i + 2);
      if (close == std::string_view::npos) {
        out.push_back('$');
        continue;
      }
      std::string name(replacement.substr(i + 2, close - i - 2));
      std::optional<std::size_t> number;
      // Fewer than ten digits keeps the value below 1,000,000,000, so std::stoul cannot overflow.
      if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 10) {
        std::size_t value = std::stoul(name);
        if (value <= groupCount) number = value;
      } else if (auto found = re.NamedCapturingGroups().find(name); found != re.NamedCapturingGroups().end()) {
        number = static_cast<std::size_t>(found->second);
      }
      if (!number) {
        out.push_back('$');
        continue;
      }
      AppendGroup(out, pieces, *number);
      i = close;
    } else {
      out.push_back('$');
    }
  }
}

}  // namespace

const Group& Match::Named(const std::string& name) const {
  // One shared empty group answers for unknown names, so the returned reference does not dangle. A
  // reference to a real group lasts only as long as the match's groups.
  static const Group none;
  auto found = groupNames.find(name);
  if (found == groupNames.end() || found->second < 0 || static_cast<std::size_t>(found->second) >= groups.size())
    return none;
  return groups[static_cast<std::size_t>(found->second)];
}

Regex::Regex(std::string_view pattern, RegexOptions options) : _pattern(pattern) {
  RE2::Options re2Options;
  re2Options.set_encoding(RE2::Options::EncodingUTF8);
  re2Options.set_case_sensitive(!HasOption(options, RegexOptions::IgnoreCase));
  re2Options.set_dot_nl(HasOption(options, RegexOptions::Singleline));
  re2Options.set_log_errors(false);
  // RE2 takes multi-line mode as a flag inside the pattern. The error message below quotes the
  // pattern without this prefix.
  std::string full = HasOption(options, RegexOptions::Multiline) ? "(?m)" + _pattern : _pattern;
  auto impl = std::make_shared<Impl>(full, re2Options);
  if (!impl->re.ok()) impl->error = "invalid regular expression \"" + _pattern + "\": " + impl->re.error();
  _impl = std::move(impl);
}

bool Regex::Ok() const { return _impl->re.ok(); }

const std::string& Regex::Error() const { return _impl->error; }

bool Regex::IsMatch(std::string_view input) const {
  // Asking for no groups spares RE2 the work of locating the match.
  return Ok() &&
         _impl->re.Match(re2::StringPiece(input.data(), input.size()), 0, input.size(), RE2::UNANCHORED, nullptr, 0);
}

bool Regex::FullMatch(std::string_view input) const {
  return Ok() &&
         _impl->re.Match(re2::StringPiece(input.data(), input.size()), 0, input.size(), RE2::ANCHOR_BOTH, nullptr, 0);
}

std::optional<Match> Regex::FirstMatch(std::string_view input, std::size_t start) const {
  // A start equal to the input's size is allowed, since an empty match can lie at the very end.
  if (!Ok() || start > input.size()) return std::nullopt;
  std::vector<re2::StringPiece> pieces;
  if (!Search(_impl->re, input, start, RE2::UNANCHORED, pieces)) return std::nullopt;
  return MakeMatch(_impl->re, input, pieces);
}

std::vector<Match> Regex::Matches(std::string_view input) const {
  std::vector<Match> matches;
  if (!Ok()) return matches;
  std::vector<re2::StringPiece> pieces;
  std::size_t position = 0;
  // The end position is searched too. "a*" on "ba" gives an empty match at 0, "a" at 1 and an
  // empty match at 2; the step of 1 then makes the position 3 and ends the loop.
  while (position <= input.size() && Search(_impl->re, input, position, RE2::UNANCHORED, pieces)) {
    matches.push_back(MakeMatch(_impl->re, input, pieces));
    std::size_t end = static_cast<std::size_t>(pieces[0].data() - input.data()) + pieces[0].size();
    // After an empty match, step over one character so the search moves on.
    if (pieces[0].empty()) end += end < input.size() ? Utf8Length(static_cast<unsigned char>(input[end])) : 1;
    position = end;
  }
  return matches;
}

std::string Regex::Replace(std::string_view input, std::string_view replacement) const {
  if (!Ok()) return std::string(input);
  std::string out;
  std::vector<re2::StringPiece> pieces;
  std::size_t copied = 0;
  std::size_t position = 0;
  // `copied` marks how much input has reached the output, `position` where the next search starts.
  // Replacing "a*" in "ba" with "-" gives "-b--".
  while (position <= input.size() && Search(_impl->re, input, position, RE2::UNANCHORED, pieces)) {
    std::size_t begin = static_cast<std::size_t>(pieces[0].data() - input.data());
    std::size_t end = begin + pieces[0].size();
    out.append(input.substr(copied, begin - copied));
    Substitute(out, _impl->re, replacement, pieces);
    copied = end;
    if (pieces[0].empty()) {
      if (end == input.size()) break;
      // The limit keeps a character cut off at the end of the input from moving the position past
      // it.
      std::size_t step = std::min(Utf8Length(static_cast<unsigned char>(input[end])), input.size() - end);
      // The character stepped over belongs to no match, so it is copied here.
      out.append(input.substr(end, step));
      copied = end + step;
      position = copied;
    } else {
      position = end;
    }
  }
  if (copied < input.size()) out.append(input.substr(copied));
  return out;
}

}  // namespace regex
