/*
 * Compares the JSON writer's output with exact strings, and feeds random bytes through it into
 * nlohmann::json as an independent parser. The escaping and random-byte tests go through Quoted,
 * which gives json::AppendQuoted a fresh string to append to; the number and indentation tests
 * chain calls on a json::Writer and then read Text(). The key comparison is tested on its own,
 * without a writer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "platform/json.h"

namespace {

std::string Quoted(std::string_view text) {
  std::string out;
  json::AppendQuoted(out, text);
  return out;
}

TEST(JsonWriter, EscapesWhatJsonRequires) {
  EXPECT_EQ(Quoted("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(Quoted("\n\r\t\b\f"), R"("\n\r\t\b\f")");
  // The length is given because the literal holds a NUL: built from the bare pointer, the string
  // would stop after \x1f and lose its third character.
  EXPECT_EQ(Quoted(std::string("\x01\x1f\0", 3)), R"("\u0001\u001f\u0000")");
  EXPECT_EQ(Quoted("Привет / €"), "\"Привет / €\"");
  // Malformed UTF-8 (stray continuation, overlong, surrogate, truncated) becomes U+FFFD.
  EXPECT_EQ(Quoted("a\x80z"), "\"a\xEF\xBF\xBDz\"");
  // Replacement goes byte by byte, not once per bad sequence: two bytes give two U+FFFD here, and
  // the three-byte cases below give three.
  EXPECT_EQ(Quoted("\xC0\xAF"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(Quoted("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(Quoted("\xF0\x9F\x98"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(Quoted("\xF0\x9F\x98\x80"), "\"\xF0\x9F\x98\x80\"");
}

TEST(JsonWriter, AnyBytesGiveTextThatParsesBack) {
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 24), '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    std::string text = Quoted(bytes);
    nlohmann::json parsed;
    ASSERT_NO_THROW(parsed = nlohmann::json::parse(text)) << text;
    bool validUtf8 = true;
    // By default dump() throws type_error on invalid UTF-8, which makes it the judge of whether
    // the bytes can be expected back unchanged.
    try {
      (void)nlohmann::json(bytes).dump();
    } catch (const nlohmann::json::type_error&) { validUtf8 = false; }
    if (validUtf8) { EXPECT_EQ(parsed.get<std::string>(), bytes); }
  }
}

TEST(JsonWriter, NumbersAndNesting) {
  json::Writer writer;
  writer.BeginObject()
      .Key("i")
      .Int(std::numeric_limits<std::int64_t>::min())
      .Key("u")
      .UInt(std::numeric_limits<std::uint64_t>::max())
      .Key("d")
      .Double(1)
      .Key("f")
      .Float(0.1f)
      .Key("e")
      .Double(1e21)
      .Key("nan")
      .Double(std::nan(""))
      .Key("a")
      .BeginArray()
      .EndArray()
      .Key("o")
      .BeginObject()
      .EndObject()
      .Key("n")
      .BeginArray()
      .Null()
      .Bool(false)
      .EndArray()
      .EndObject();
  // A whole double keeps its ".0", NaN turns into null, and 0.1f is written with a float's digits;
  // widened to double it would read 0.10000000149011612.
  EXPECT_EQ(writer.Text(), R"({"i":-9223372036854775808,"u":18446744073709551615,"d":1.0,"f":0.1,"e":1e+21,"nan":null,)"
                           R"("a":[],"o":{},"n":[null,false]})");
}

TEST(JsonWriter, Indentation) {
  json::Writer writer(2);
  writer.BeginObject().Key("a").Int(1).Key("b").BeginArray().Int(2).BeginObject().EndObject().EndArray().EndObject();
  EXPECT_EQ(writer.Text(), "{\n  \"a\": 1,\n  \"b\": [\n    2,\n    {}\n  ]\n}");
}

TEST(JsonKeys, EqualsIgnoreCaseFoldsAsciiOnly) {
  EXPECT_TRUE(json::EqualsIgnoreCase("Access_Token", "access_token"));
  EXPECT_FALSE(json::EqualsIgnoreCase("access_token", "access_tokens"));
  EXPECT_FALSE(json::EqualsIgnoreCase("a_b", "a-b"));
  EXPECT_FALSE(json::EqualsIgnoreCase("@", "`"));  // differ by 32 but are not letters
  EXPECT_TRUE(json::EqualsIgnoreCase("Имя", "Имя"));
}

}  // namespace
