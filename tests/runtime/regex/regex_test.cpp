/*
 * Pins down how Regex searches, captures and replaces in UTF-8 text, Cyrillic included. IsMatch,
 * FirstMatch and Matches look anywhere in the text, while FullMatch needs all of it. A bad pattern
 * does not throw: it gives an object that explains itself through Error and matches nothing.
 */
#include "platform/regex.h"

#include <gtest/gtest.h>

namespace {

using regex::Regex;
using regex::RegexOptions;

TEST(Regex, CyrillicCaseInsensitive) {
  EXPECT_TRUE(Regex("привет", RegexOptions::IgnoreCase).IsMatch("ПРИВЕТ, мир"));
  EXPECT_TRUE(Regex("ПРИВЕТ", RegexOptions::IgnoreCase).IsMatch("ну привет"));
  EXPECT_FALSE(Regex("привет").IsMatch("ПРИВЕТ"));
  EXPECT_TRUE(Regex("[а-я]+", RegexOptions::IgnoreCase).FullMatch("ПрИвЕт"));
  EXPECT_FALSE(Regex("[а-я]+").FullMatch("ПрИвЕт"));
}

TEST(Regex, EmailCheckSearchesAnywhere) {
  const Regex email("[.\\-_a-z0-9]+@([a-z0-9а-я][\\-a-zа-я0-9]+\\.)+[a-zа-я]{2,6}", RegexOptions::IgnoreCase);
  ASSERT_TRUE(email.Ok()) << email.Error();
  const std::pair<const char*, bool> cases[] = {
      {"user@mail.ru", true},
      {"USER.Name-1@MAIL.RU", true},
      {"ivan@почта.рф", true},
      {"IVAN@ПОЧТА.РФ", true},
      {"написал: ivan@yandex.ru, спасибо", true},
      {"почта@mail.ru", false},
      {"a@b.ru", false},
      {"user@mail.r", false},
      {"user@mail", false},
      {"@mail.ru", false},
      {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(email.IsMatch(text), valid) << text;
}

TEST(Regex, InvalidPatternsSayWhy) {
  // Besides broken syntax, back-references and lookbehind are refused too.
  for (const char* pattern : {"(", "[a-", "a{2,1}", "(a)\\1", "(?<=a)b"}) {
    Regex bad(pattern);
    EXPECT_FALSE(bad.Ok()) << pattern;
    EXPECT_NE(bad.Error().find(pattern), std::string::npos) << bad.Error();
    EXPECT_FALSE(bad.IsMatch("a(b"));
    EXPECT_FALSE(bad.FirstMatch("a(b").has_value());
    EXPECT_EQ(bad.Replace("a(b", "x"), "a(b");
  }
  EXPECT_TRUE(Regex("a").Error().empty());
}

TEST(Regex, FirstMatchWithGroups) {
  Regex pattern("(?P<user>\\w+)@(\\w+)(\\.(ru))?");
  auto match = pattern.FirstMatch("write to маша masha@host now");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->value, "masha@host");
  // Positions count bytes, not letters: 9 for "write to ", 8 for "маша" and 1 for the space give
  // 18.
  EXPECT_EQ(match->index, std::string("write to маша ").size());
  // Group 0 is the whole match; the optional groups 3 and 4 keep their places even when they took
  // no part.
  ASSERT_EQ(match->groups.size(), 5u);
  EXPECT_EQ(match->Named("user").value, "masha");
  EXPECT_EQ(match->groups[2].value, "host");
  EXPECT_FALSE(match->groups[3].success);
  EXPECT_FALSE(match->Named("nobody").success);

  // The search starts at byte 3, past "a@b"; a start beyond the end, as below, finds nothing.
  auto later = pattern.FirstMatch("a@b c@d.ru", 3);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->value, "c@d.ru");
  EXPECT_EQ(later->groups[4].value, "ru");
  EXPECT_FALSE(pattern.FirstMatch("none here").has_value());
  EXPECT_FALSE(pattern.FirstMatch("a@b", 10).has_value());
}

TEST(Regex, ReplaceAndMatches) {
  struct Case {
    const char* pattern;
    const char* input;
    const char* replacement;
    const char* expected;
  };
  // In "baaa", a* matches empty before the b, then "aaa", then empty at the end: "XbXX". With one
  // group, $10 is read as $1 followed by 0, and references to groups that do not exist stay as
  // written.
  const Case cases[] = {
      {"a*", "baaa", "X", "XbXX"},
      {"", "пр", "-", "-п-р-"},  // empty matches step over whole characters
      {"(\\w+)@(\\w+)", "me@host, you@there", "$2 at $1", "host at me, there at you"},
      {"(?P<n>\\d+)", "x12y", "<${n}|${1}|$0|$&>", "x<12|12|12|12>y"},
      {"(\\d)", "7", "$10 $$1 $9 ${x} $", "70 $1 $9 ${x} $"},
      {"кот", "Кот и кот", "пёс", "Кот и пёс"},
      {"z", "abc", "Q", "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Regex(c.pattern).Replace(c.input, c.replacement), c.expected) << c.pattern;
  EXPECT_EQ(Regex("кот", RegexOptions::IgnoreCase).Replace("Кот и КОТ", "пёс"), "пёс и пёс");

  auto all = Regex("\\d+").Matches("1, 22, 333");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].value, "333");
  EXPECT_EQ(all[2].index, 7u);
  // Empty matches at 0, 1 and at the end, 2.
  EXPECT_EQ(Regex("x*").Matches("ab").size(), 3u);
}

TEST(Regex, LineOptions) {
  EXPECT_FALSE(Regex("^b$").IsMatch("a\nb"));
  EXPECT_TRUE(Regex("^b$", RegexOptions::Multiline).IsMatch("a\nb"));
  EXPECT_FALSE(Regex("a.b").IsMatch("a\nb"));
  EXPECT_TRUE(Regex("a.b", RegexOptions::Singleline).IsMatch("a\nb"));
  EXPECT_TRUE(Regex("^B", RegexOptions::Multiline | RegexOptions::IgnoreCase).IsMatch("a\nb"));
}

}  // namespace
