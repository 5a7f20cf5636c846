/*
 * Checks the development server's helpers by calling them directly: password hashes, form and
 * Basic parsing, name and address rules, log redaction, log lines, level bounds and fault
 * injection. The tests use literal inputs and share no state with one another. In the fault test
 * the order of calls matters, because requests use up counters and later expectations depend on
 * what is left.
 */
#include <gtest/gtest.h>

#include "devserver/catalogue.h"
#include "devserver/faults.h"
#include "devserver/forms.h"
#include "devserver/request_log.h"
#include "devserver/secrets.h"

namespace devserver {
namespace {

TEST(Passwords, HashIsSaltedAndVerifies) {
  // Two hashes of one password must differ, so equal passwords cannot be spotted by comparing
  // stored values.
  const auto a = HashPassword("секрет123", 1000);
  const auto b = HashPassword("секрет123", 1000);
  EXPECT_NE(a, b);
  EXPECT_TRUE(VerifyPassword("секрет123", a));
  EXPECT_FALSE(VerifyPassword("секрет124", a));
  // Malformed stored values give a plain false instead of an exception: one has 0 in its second
  // field, the other has no fields at all.
  EXPECT_FALSE(VerifyPassword("x", "pbkdf2-sha256$0$AAAA$AAAA"));
  EXPECT_FALSE(VerifyPassword("x", "plain"));
}

TEST(Forms, DecodesFieldsAndBasicCredentials) {
  // The repeated a keeps its first value, 1; c= and the bare d both give an empty string; %zz is
  // no hexadecimal escape and stays as written.
  const auto form = ParseForm("a=1&b=x%20y+z&c=&d&a=2&e=%zz");
  EXPECT_EQ(form.at("a"), "1");
  EXPECT_EQ(form.at("b"), "x y z");
  EXPECT_EQ(form.at("c"), "");
  EXPECT_EQ(form.at("d"), "");
  EXPECT_EQ(form.at("e"), "%zz");
  const auto basic = ParseBasic("Basic " + Base64Encode("id:se:cret"));
  ASSERT_TRUE(basic);
  EXPECT_EQ(basic->first, "id");
  EXPECT_EQ(basic->second, "se:cret");
  EXPECT_FALSE(ParseBasic("Bearer abc"));
  EXPECT_FALSE(ParseBasic("Basic !!!!"));
}

TEST(Forms, UsernameAndEmailRules) {
  for (const char* good : {"user1700000000", "Острел_01", "a.b-c"}) EXPECT_TRUE(IsAcceptableUsername(good)) << good;
  // Refused for length at both ends (2 and 33 characters), for a space or a semicolon, and for
  // bytes that are not UTF-8.
  for (const char* bad : {"ab", "with space", "semi;colon", "abcdefghijabcdefghijabcdefghijabc", "\xff\xfe\xfd"}) {
    EXPECT_FALSE(IsAcceptableUsername(bad)) << bad;
  }
  EXPECT_TRUE(IsValidEmail("kid@example.ru"));
  EXPECT_TRUE(IsValidEmail("мама@почта.рф"));
  for (const char* bad : {"no-at.ru", "a@b", "a@b.c", "two@@x.ru", "sp ace@x.ru", "a@x..ru"})
    EXPECT_FALSE(IsValidEmail(bad)) << bad;
}

TEST(RequestLogRedaction, HidesSecretsAtAnyDepth) {
  const auto form =
      RedactForm("grant_type=password&username=kid&password=p%40ss&client_secret=s&refresh_token=r&pin=1234");
  EXPECT_EQ(form,
            "grant_type=password&username=kid&password=[redacted]&client_secret=[redacted]&refresh_token=[redacted]&"
            "pin=[redacted]");
  // Access_token shows that names match without regard to case, inside an array too. The dump
  // lists keys in sorted order, hence password after nested.
  const auto json =
      Redact(nlohmann::json::parse(R"({"email":"a@b.ru","password":"x","nested":[{"Access_token":"t"}]})"));
  EXPECT_EQ(json.dump(), R"({"email":"a@b.ru","nested":[{"Access_token":"[redacted]"}],"password":"[redacted]"})");
}

TEST(RequestLogLines, AreOneValidJsonObjectWhateverTheTexts) {
  LogLine line;
  // The length 13 counts the literal's closing NUL, so the control value holds a NUL in the middle
  // and one at the end; without a length it would stop after "nul".
  line.Add("path", "/plain")
      .Add("quote\"key", "a \"b\" \\ c")
      .Add("control", std::string("nul\0tab\tnew\n", 13))
      .Add("utf8", "ёжик")
      .Add("broken", "\xff\xfeok")
      .Add("status", std::int64_t{-42})
      .Begin("headers")
      .Add("Accept", "*/*")
      .Add("Host", "x")
      .End()
      .Begin("empty")
      .End()
      .Add("body", nlohmann::json{{"a", 1}});
  const std::string text = line.Finish();
  ASSERT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  const auto parsed = nlohmann::json::parse(text);
  EXPECT_EQ(parsed["path"], "/plain");
  EXPECT_EQ(parsed["quote\"key"], "a \"b\" \\ c");
  EXPECT_EQ(parsed["control"], std::string("nul\0tab\tnew\n", 13));
  EXPECT_EQ(parsed["utf8"], "ёжик");
  EXPECT_EQ(parsed["broken"], "\xEF\xBF\xBD\xEF\xBF\xBDok") << "bad bytes become U+FFFD";
  EXPECT_EQ(parsed["status"], -42);
  EXPECT_EQ(parsed["headers"], (nlohmann::json{{"Accept", "*/*"}, {"Host", "x"}}));
  EXPECT_EQ(parsed["empty"], nlohmann::json::object());
  EXPECT_EQ(parsed["body"]["a"], 1);
}

TEST(Levels, PointsMapToLevelBounds) {
  EXPECT_EQ(LevelForPoints(0), 1);
  EXPECT_EQ(LevelForPoints(99), 1);
  EXPECT_EQ(LevelForPoints(100), 2);
  EXPECT_EQ(LevelForPoints(LevelStart(50)), 50);
  EXPECT_EQ(LevelForPoints(LevelStart(50) - 1), 49);
  EXPECT_EQ(LevelForPoints(1'000'000'000), kMaxLevel);
}

TEST(Faults, NextCountersAreUsedUpAndPrefixFilters) {
  FaultConfig config;
  config.Merge(nlohmann::json{{"error_next", 2}, {"unauthorized_next", 1}, {"path_prefix", "/api/"}});
  FaultInjector faults(config, 7);
  // Outside the prefix, so error_next stays 2 for the next two calls. The fourth call has no
  // bearer token and leaves unauthorized_next at 1 for the fifth.
  EXPECT_FALSE(faults.Decide("/storage/a.png", true).error);
  EXPECT_TRUE(faults.Decide("/api/settings", false).error);
  EXPECT_TRUE(faults.Decide("/api/settings", false).error);
  EXPECT_FALSE(faults.Decide("/api/settings", false).unauthorized);  // needs a bearer request
  EXPECT_TRUE(faults.Decide("/api/users/current", true).unauthorized);
  const auto last = faults.Decide("/api/users/current", true);
  EXPECT_FALSE(last.error || last.unauthorized || last.drop || last.unparsable);
  FaultConfig once;
  once.unauthorizedNext = 1;
  FaultInjector grants(once, 7);
  EXPECT_FALSE(grants.Decide("/oauth/token", true).unauthorized) << "the token grant is not counted";
  EXPECT_TRUE(grants.Decide("/api/sets", true).unauthorized);
  EXPECT_THROW(config.Merge(nlohmann::json{{"error_rate", 1.5}}), std::invalid_argument);
  EXPECT_THROW(config.Merge(nlohmann::json{{"drop_next", -1}}), std::invalid_argument);
}

}  // namespace
}  // namespace devserver
