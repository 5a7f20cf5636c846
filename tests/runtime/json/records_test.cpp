/*
 * Checks how JSON text is read into plain structs and written back through tables that pair keys
 * with member pointers. The tables are given as json::Record specializations, or for one type as a
 * function found by lookup. Reading tests are parameterised over two parsers and pass the chosen
 * one through Options(), so each expectation holds for both. Writing tests run once, since no
 * parser choice is involved. The last test damages a valid text at random and requires both
 * parsers to agree on the outcome.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace {

struct Token {
  std::string Access_token;
  std::string Token_type;
  int Expires_in = 0;
  std::string Refresh_token;
};

struct Currency {
  int point = 0;
  int stickers = 0;
};

// The values have a gap, so an enum read as a position in the list instead of its number would not
// give Happy.
enum class Mood { Calm = 0, Happy = 7 };

// Has a member of each kind a table can map here, so one struct serves the round trip, the error
// texts and the parser comparison.
struct Profile {
  std::string Username;
  // The default is not empty, so a test can tell an absent key, which keeps "0", from one that set
  // the member.
  std::string Avatar = "0";
  int Level = 0;
  // 64 bits wide, unlike Level, so a number can be too large for one and fit the other.
  std::int64_t Big = 0;
  bool Confirmed = false;
  float Ratio = 0;
  double Score = 0;
  Mood mood = Mood::Calm;
  Currency Currencies;
  // Written as null when empty, while Bonus below is left out by its OmitNull flag; the writing
  // test relies on this difference.
  std::optional<std::string> Info;
  std::vector<std::string> Tags;
  std::map<std::string, int> Counts;
  std::vector<Currency> History;
  nlohmann::json Extra;
  std::optional<Currency> Bonus;
};

struct Catalogue {
  int id = 0;
  std::string name;
  std::string previewImage;
  std::string CollectionIcon;
};

// Two members whose names differ only in case: exact names must win.
struct Twins {
  int Id = 0;
  int id = 0;
};

// All members are optional, so nulls can be dropped by the writer's option and not by flags in the
// table.
struct Update {
  std::optional<std::string> email;
  std::optional<std::string> password;
  std::optional<std::string> pin;
};

}  // namespace

template <>
struct json::Record<Token> {
  // The order of entries is the order in which members are written, and it also settles which
  // member wins when a key matches several by case folding.
  static constexpr auto members =
      std::tuple{json::Member("Access_token", &Token::Access_token), json::Member("Token_type", &Token::Token_type),
                 json::Member("Expires_in", &Token::Expires_in), json::Member("Refresh_token", &Token::Refresh_token)};
};

template <>
struct json::Record<Currency> {
  static constexpr auto members =
      std::tuple{json::Member("point", &Currency::point), json::Member("stickers", &Currency::stickers)};
};

template <>
struct json::Record<Profile> {
  // The key is what appears in the text and need not equal the C++ name: `mood` is written as
  // "Mood".
  static constexpr auto members = std::tuple{json::Member("Username", &Profile::Username),
                                             json::Member("Avatar", &Profile::Avatar),
                                             json::Member("Level", &Profile::Level),
                                             json::Member("Big", &Profile::Big),
                                             json::Member("Confirmed", &Profile::Confirmed),
                                             json::Member("Ratio", &Profile::Ratio),
                                             json::Member("Score", &Profile::Score),
                                             json::Member("Mood", &Profile::mood),
                                             json::Member("Currencies", &Profile::Currencies),
                                             json::Member("Info", &Profile::Info),
                                             json::Member("Tags", &Profile::Tags),
                                             json::Member("Counts", &Profile::Counts),
                                             json::Member("History", &Profile::History),
                                             json::Member("Extra", &Profile::Extra),
                                             json::Member("Bonus", &Profile::Bonus, json::OmitNull)};
};

template <>
struct json::Record<Catalogue> {
  // A text without one of the three Required keys is refused; CollectionIcon may be missing and
  // then stays empty.
  static constexpr auto members = std::tuple{json::Member("id", &Catalogue::id, json::Required),
                                             json::Member("name", &Catalogue::name, json::Required),
                                             json::Member("previewImage", &Catalogue::previewImage, json::Required),
                                             json::Member("CollectionIcon", &Catalogue::CollectionIcon)};
};

template <>
struct json::Record<Twins> {
  // "Id" must stay first: the test of exact names expects "ID" to go to the first entry.
  static constexpr auto members = std::tuple{json::Member("Id", &Twins::Id), json::Member("id", &Twins::id)};
};

namespace other {
struct Song {
  std::string name;
  int length = 0;
};
// The alternative to a json::Record specialization. json::For<Song> brings Song's namespace into
// argument-dependent lookup, so the function must live in the same namespace as the struct.
constexpr auto JsonMembers(json::For<Song>) {
  return std::tuple{json::Member("name", &Song::name), json::Member("length", &Song::length)};
}
}  // namespace other

template <>
struct json::Record<Update> {
  static constexpr auto members =
      std::tuple{json::Member("email", &Update::email), json::Member("password", &Update::password),
                 json::Member("pin", &Update::pin)};
};

namespace {

// Every reading test runs on both parsers: they must agree.
class JsonReading : public ::testing::TestWithParam<json::Backend> {
 protected:
  // Must be passed to each read in these tests; without it both runs would use the default parser
  // and the comparison would be lost.
  json::ReadOptions Options() const { return {GetParam()}; }
};

// The lambda gives each run a readable suffix in place of an index. Test names may hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, JsonReading, ::testing::Values(json::Backend::Simdjson, json::Backend::Nlohmann),
                         [](const auto& info) {
                           return info.param == json::Backend::Nlohmann ? std::string("Nlohmann")
                                                                        : std::string("Simdjson");
                         });

TEST_P(JsonReading, KeysMatchIgnoringCaseAndUnknownKeysAreSkipped) {
  // The unknown value holds an object, a list and a null, so skipping has to step over a nested
  // value and still find the key after it.
  auto token = json::Deserialize<Token>(
      R"({"access_token":"abc","TOKEN_TYPE":"bearer","unknown":{"x":[1,{"y":null}]},"expires_in":3600,
          "Refresh_Token":"r\u00e9f"})",
      Options());
  ASSERT_TRUE(token.Ok()) << token.Error();
  EXPECT_EQ(token->Access_token, "abc");
  EXPECT_EQ(token->Token_type, "bearer");
  EXPECT_EQ(token->Expires_in, 3600);
  EXPECT_EQ(token->Refresh_token,
            "r\xC3\xA9"
            "f");
}

TEST_P(JsonReading, ExactNameWinsOverCaseFolding) {
  // "ID" folds to the first member in table order (Id); "id" and "Id" match exactly.
  auto twins = json::Deserialize<Twins>(R"({"id":1,"ID":2})", Options());
  ASSERT_TRUE(twins.Ok()) << twins.Error();
  EXPECT_EQ(twins->id, 1);
  // "id" takes its exact member, which leaves "ID" to fold onto Id.
  EXPECT_EQ(twins->Id, 2);
  // Here "ID" sets Id to 2 first and the exact "Id" then overwrites it with 3.
  twins = json::Deserialize<Twins>(R"({"ID":2,"Id":3,"id":4})", Options());
  ASSERT_TRUE(twins.Ok());
  EXPECT_EQ(twins->Id, 3);
  EXPECT_EQ(twins->id, 4);
}

TEST_P(JsonReading, AllMemberKindsRoundTrip) {
  Profile profile;
  // Quotes and a newline have to be escaped on writing, and the non-ASCII letters must come back
  // unchanged.
  profile.Username = "Маша \"M\"\n";
  profile.Level = -5;
  profile.Big = 9007199254740993;  // not representable as a double
  profile.Confirmed = true;
  profile.Ratio = 0.1f;
  profile.Score = 2.5e-8;
  profile.mood = Mood::Happy;
  profile.Currencies = {120, 3};
  profile.Info = "about";
  profile.Tags = {"a", "", "в"};
  profile.Counts = {{"x", 1}, {"y", 2}};
  profile.History = {{1, 2}, {3, 4}};
  profile.Extra = nlohmann::json::parse(R"({"deep":[1,2.5,"s",null,true]})");
  // Needs a value here: an empty Bonus is left out of the text and its reading would go untested.
  profile.Bonus = Currency{7, 8};

  // The writer takes no parser choice, so both parsers read the same text.
  std::string text = json::Serialize(profile);
  auto back = json::Deserialize<Profile>(text, Options());
  ASSERT_TRUE(back.Ok()) << back.Error() << "\n" << text;
  EXPECT_EQ(back->Username, profile.Username);
  EXPECT_EQ(back->Level, -5);
  EXPECT_EQ(back->Big, profile.Big);
  EXPECT_TRUE(back->Confirmed);
  // Compared exactly: the writer must put out enough digits for the same float to come back.
  EXPECT_EQ(back->Ratio, 0.1f);
  EXPECT_EQ(back->Score, 2.5e-8);
  EXPECT_EQ(back->mood, Mood::Happy);
  EXPECT_EQ(back->Currencies.point, 120);
  EXPECT_EQ(back->Currencies.stickers, 3);
  EXPECT_EQ(back->Info, "about");
  EXPECT_EQ(back->Tags, profile.Tags);
  EXPECT_EQ(back->Counts, profile.Counts);
  ASSERT_EQ(back->History.size(), 2u);
  EXPECT_EQ(back->History[1].stickers, 4);
  EXPECT_EQ(back->Extra, profile.Extra);
  ASSERT_TRUE(back->Bonus.has_value());
  EXPECT_EQ(back->Bonus->stickers, 8);
}

TEST_P(JsonReading, NullsAndAbsentKeys) {
  auto profile = json::Deserialize<Profile>(
      R"({"Username":null,"Info":null,"Tags":null,"Bonus":null,"Extra":null,"Currencies":null})", Options());
  ASSERT_TRUE(profile.Ok()) << profile.Error();
  // A null string reads as empty rather than failing. Numbers differ: a null Level is an error in
  // WrongTypesFail.
  EXPECT_EQ(profile->Username, "");
  EXPECT_EQ(profile->Avatar, "0");  // absent: keeps its default
  EXPECT_FALSE(profile->Info.has_value());
  EXPECT_TRUE(profile->Tags.empty());
  EXPECT_FALSE(profile->Bonus.has_value());
  EXPECT_TRUE(profile->Extra.is_null());
}

TEST_P(JsonReading, NumberIntoStringKeepsItsText) {
  // The text is copied, not formatted from a parsed number. "-2.50" keeps its last zero, "1E+2"
  // does not turn into 100, and values beyond 64 bits lose nothing.
  for (const char* number : {"100", "-2.50", "6016666666666666666666", "4e18", "1E+2", "-0", "0", "-0.0",
                             "18446744073709551616", "-9223372036854775809", "0.1000000000000000055511151231257827"}) {
    // The space before the closing brace must not end up in the text taken for the number.
    auto catalogue =
        json::Deserialize<Catalogue>(std::string(R"({"id":4,"previewImage":"p","name":)") + number + " }", Options());
    ASSERT_TRUE(catalogue.Ok()) << number << ": " << catalogue.Error();
    EXPECT_EQ(catalogue->name, number);
  }
}

TEST_P(JsonReading, LongMantissasReadAsTheNearestDouble) {
  for (const std::string text : {"0.777777777777777777777777777777777777777777777777777777775",
                                 "123456789012345678901234567890.5", "1.00000000000000000000000000001e-5"}) {
    auto read = json::Deserialize<Profile>(R"({"Ratio":)" + text + "}", Options());
    ASSERT_TRUE(read.Ok()) << text << ": " << read.Error();
    // The expected value is rounded to a double first and then to a float, so a reader that
    // rounded straight to float could differ in the last bit.
    EXPECT_EQ(read->Ratio, static_cast<float>(std::stod(text))) << text;
  }
}

TEST_P(JsonReading, MinusZeroReadsAsNegativeZero) {
  auto read = json::Deserialize<Profile>(R"({"Ratio":-0})", Options());
  ASSERT_TRUE(read.Ok()) << read.Error();
  // -0 has the form of an integer, and going through an integer type would lose the sign. 0 == -0
  // holds, so the sign bit is checked.
  EXPECT_TRUE(std::signbit(read->Ratio));
}

TEST_P(JsonReading, ExponentsOfMoreThanNineteenDigitsAreRefused) {
  // The number goes into a string member, so its size cannot cause the refusal; what is tested is
  // the count of exponent digits.
  const auto read = [&](const std::string& number) {
    return json::Deserialize<Catalogue>(R"({"id":4,"previewImage":"p","name":)" + number + "}", Options()).Ok();
  };
  EXPECT_TRUE(read("1e-0000000000000000001"));  // 19 digits
  EXPECT_TRUE(read("1E+0000000000000000001"));
  // Leading zeros count as digits too. 18446744073709551617 is 2^64 + 1, which would become 1 if
  // it wrapped in 64 bits.
  for (const char* number : {"1e-0000000000000000000001", "1e-18446744073709551617", "1E00000000000000000001"})
    EXPECT_FALSE(read(number)) << number;
}

TEST_P(JsonReading, RepeatedKeysAreReadInOrderSoTheLastOneWins) {
  // `readsAs` is a text without repeats that must give the same Profile as `text`.
  struct Case {
    std::string text;
    std::string readsAs;
  };
  // Lists and raw JSON are replaced by the later value, not merged: ["a","b"] followed by ["c"]
  // leaves ["c"].
  const std::vector<Case> cases = {
      {R"({"Username":"a","Username":"b"})", R"({"Username":"b"})"},
      {R"({"Level":1,"level":2})", R"({"Level":2})"},
      {R"({"level":2,"Level":1})", R"({"Level":1})"},  // case folding does not reorder
      {R"({"Tags":["a","b"],"Tags":["c"]})", R"({"Tags":["c"]})"},
      {R"({"Counts":{"k":1,"j":5,"k":2}})", R"({"Counts":{"j":5,"k":2}})"},
      {R"({"Extra":{"x":1,"x":[2]},"Extra":{"y":3}})", R"({"Extra":{"y":3}})"},
      {R"({"Extra":{"x":1,"y":0,"x":[2]}})", R"({"Extra":{"y":0,"x":[2]}})"},
      {R"({"Info":"first","Info":null})", R"({"Info":null})"},
      // A record member is read again over what the first occurrence left, as Populate does.
      {R"({"Currencies":{"point":1,"stickers":9},"Currencies":{"stickers":2}})",
       R"({"Currencies":{"point":1,"stickers":2}})"},
  };
  // Both texts go through the same parser and are compared as serialized, since Profile has no
  // equality operator.
  for (const auto& c : cases) {
    auto repeated = json::Deserialize<Profile>(c.text, Options());
    auto once = json::Deserialize<Profile>(c.readsAs, Options());
    ASSERT_TRUE(repeated.Ok()) << c.text << ": " << repeated.Error();
    ASSERT_TRUE(once.Ok()) << c.readsAs;
    EXPECT_EQ(json::Serialize(*repeated), json::Serialize(*once)) << c.text;
  }
}

TEST_P(JsonReading, NulByteAnywhereIsRefused) {
  using namespace std::string_literals;
  // The pieces are std::string, so adding '\0' keeps the byte. It stands after a document, between
  // two, before trailing text, inside a string, inside a list and alone.
  for (const std::string& text : {R"({"Username":"a"})"s + '\0', R"({"Username":"a"})"s + '\0' + R"({"Username":"b"})",
                                  " {}"s + '\0' + " trailing text", R"({"Username":"a)"s + '\0' + R"(b"})",
                                  R"({"Tags":[)"s + '\0' + "]}", "\0"s}) {
    auto profile = json::Deserialize<Profile>(text, Options());
    EXPECT_FALSE(profile.Ok()) << "accepted a NUL at " << text.find('\0') << " of " << text.size();
    Profile kept;
    // Populate has to refuse the same texts, so both entry points are held to the rule.
    EXPECT_FALSE(json::Populate(text, kept, Options()).Ok());
  }
}

TEST_P(JsonReading, RequiredMemberMissingIsNamed) {
  // "NAME" counts as the required name, so previewImage is the one left to report.
  auto catalogue = json::Deserialize<Catalogue>(R"({"id":1,"NAME":"n"})", Options());
  ASSERT_FALSE(catalogue.Ok());
  EXPECT_NE(catalogue.Error().find("'previewImage'"), std::string::npos) << catalogue.Error();

  // A case-folded key satisfies a required member; so does a null string.
  EXPECT_TRUE(json::Deserialize<Catalogue>(R"({"ID":1,"Name":null,"previewimage":""})", Options()).Ok());

  // One bad element fails the whole list, and the error says which one.
  auto list =
      json::DeserializeArray<Catalogue>(R"([{"id":1,"name":"a","previewImage":"p"},{"id":2,"name":"b"}])", Options());
  ASSERT_FALSE(list.Ok());
  // The index counts from zero: [1] is the second element, the one without a previewImage.
  EXPECT_NE(list.Error().find("[1]"), std::string::npos) << list.Error();
}

// The error is matched as a substring, so further detail around the expected part does not fail
// the test.
struct BadCase {
  const char* text;
  const char* error;  // expected part of the error text
};

TEST_P(JsonReading, WrongTypesFail) {
  // Messages lead with the path to the bad value, outermost first: "Tags: [1]:" is the second tag
  // and "Currencies: point:" a member of a nested record. 3000000000 is above the int limit of
  // 2147483647; 1e300 fits a double but not the float Ratio.
  const BadCase cases[] = {
      {R"({"Level":"12"})", "Level: expected an integer, got a string"},
      {R"({"Level":1.5})", "Level: expected an integer"},
      {R"({"Level":3000000000})", "Level: number 3000000000 is out of range"},
      {R"({"Big":99999999999999999999})", "Big"},
      {R"({"Level":null})", "Level: expected an integer, got null"},
      {R"({"Confirmed":1})", "Confirmed: expected a boolean, got a number"},
      {R"({"Username":true})", "Username: expected a string, got a boolean"},
      {R"({"Username":["x"]})", "Username: expected a string, got an array"},
      {R"({"Ratio":1e300})", "Ratio: number is out of range"},
      {R"({"Tags":{}})", "Tags: expected an array, got an object"},
      {R"({"Tags":["a",true]})", "Tags: [1]: expected a string, got a boolean"},
      {R"({"Counts":{"x":"1"}})", "Counts: x: expected an integer"},
      {R"({"Currencies":{"point":false}})", "Currencies: point: expected an integer, got a boolean"},
      {R"({"History":[{"point":1},[]]})", "History: [1]: expected an object, got an array"},
      {R"([])", "expected an object, got an array"},
      {R"("text")", "expected an object, got a string"},
  };
  for (const BadCase& bad : cases) {
    auto profile = json::Deserialize<Profile>(bad.text, Options());
    ASSERT_FALSE(profile.Ok()) << bad.text;
    EXPECT_NE(profile.Error().find(bad.error), std::string::npos) << bad.text << " -> " << profile.Error();
  }
}

TEST_P(JsonReading, MalformedTextFails) {
  // Several faults sit under an unknown key: a value that is skipped must still be valid JSON.
  // "\xFF" is a byte that cannot occur in UTF-8.
  const char* cases[] = {
      "",
      "   ",
      "{",
      R"({"Username":"a")",
      R"({"Username":"a"}})",
      R"({"Username":"a"} {"Username":"b"})",
      R"({"Username":"a",})",
      R"({"unknown":[1,,2]})",
      R"({"unknown":tru})",
      R"({"unknown":nul})",
      R"({"unknown":01})",
      R"({"unknown":"\x"})",
      "{\"Username\":\"\xFF\"}",
      R"({"Level":1e})",
      R"({Username:"a"})",
      // Beyond any double: a refusal, never an escaped exception.
      R"({"Ratio":1e400})",
      R"({"Extra":[1e400]})",
      R"({"unknown":-1e400})",
      // A document that is only null holds no record.
      "null",
      " null ",
  };
  for (const char* text : cases) {
    auto profile = json::Deserialize<Profile>(text, Options());
    EXPECT_FALSE(profile.Ok()) << "accepted: " << text;
  }
}

TEST_P(JsonReading, DeepNestingIsRefusedNotACrash) {
  // Extra is stored and the unknown key below is skipped. Both ways through a parser need the
  // depth limit, or deep input could exhaust the stack.
  std::string deep = R"({"Extra":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_FALSE(json::Deserialize<Profile>(deep, Options()).Ok());
  std::string skipped = R"({"unknown":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_FALSE(json::Deserialize<Profile>(skipped, Options()).Ok());
  // The root object is one level: 999 more are allowed, 1000 are not.
  auto nested = [](const char* key, std::size_t levels) {
    // Builds {"key":[[...]]} with the given number of lists, so the total depth is one more than
    // `levels`.
    return std::string(R"({")") + key + R"(":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  // The limit has to be the same for a stored and a skipped value: 1 + 999 levels pass, 1 + 1000
  // do not.
  for (const char* key : {"Extra", "unknown"}) {
    EXPECT_TRUE(json::Deserialize<Profile>(nested(key, 999), Options()).Ok()) << key;
    EXPECT_FALSE(json::Deserialize<Profile>(nested(key, 1000), Options()).Ok()) << key;
  }
}

TEST_P(JsonReading, PopulateFillsOnlyPresentKeysAndKeepsOldStateOnFailure) {
  Profile profile;
  profile.Username = "kept";
  profile.Level = 3;
  profile.Currencies = {10, 20};
  // The keys are in lower case on purpose: folding applies when filling an existing object as
  // well.
  ASSERT_TRUE(json::Populate(R"({"level":4,"currencies":{"stickers":21}})", profile, Options()).Ok());
  EXPECT_EQ(profile.Username, "kept");
  EXPECT_EQ(profile.Level, 4);
  EXPECT_EQ(profile.Currencies.point, 10);  // nested records are populated too
  EXPECT_EQ(profile.Currencies.stickers, 21);

  // Username is valid and comes before the bad Level, yet it must not stick: the target changes
  // only if the whole text reads.
  json::Status failed = json::Populate(R"({"Username":"changed","Level":"x"})", profile, Options());
  EXPECT_FALSE(failed.Ok());
  EXPECT_EQ(profile.Username, "kept");
  EXPECT_EQ(profile.Level, 4);
}

TEST_P(JsonReading, TopLevelArraysAndRecordsFoundByLookup) {
  auto songs = json::DeserializeArray<other::Song>(R"([{"Name":"a","LENGTH":3},{"name":"б"}])", Options());
  ASSERT_TRUE(songs.Ok()) << songs.Error();
  ASSERT_EQ(songs->size(), 2u);
  EXPECT_EQ((*songs)[0].length, 3);
  EXPECT_EQ((*songs)[1].name, "б");
  // The second song had no length, so its default of 0 is written; keys come out with the table's
  // spelling, not that of the input.
  EXPECT_EQ(json::SerializeArray(*songs), R"([{"name":"a","length":3},{"name":"б","length":0}])");
  // A single object is not accepted in place of a list of one.
  EXPECT_FALSE(json::DeserializeArray<other::Song>(R"({"name":"a"})", Options()).Ok());
}

TEST(JsonWriting, TableOrderAndNullOmission) {
  Update update{"a@b.ru", std::nullopt, "1234"};
  // An empty optional is written as null unless told otherwise, so the key stays in its place in
  // table order.
  EXPECT_EQ(json::Serialize(update), R"({"email":"a@b.ru","password":null,"pin":"1234"})");
  EXPECT_EQ(json::Serialize(update, {.omitNulls = true}), R"({"email":"a@b.ru","pin":"1234"})");

  // A member flagged OmitNull is left out even without the option.
  Profile profile;
  std::string text = json::Serialize(profile);
  EXPECT_EQ(text.find("Bonus"), std::string::npos);
  EXPECT_NE(text.find(R"("Info":null)"), std::string::npos);
  // rfind with position 0 can match only at the start, which makes this a prefix test for table
  // order.
  EXPECT_EQ(text.rfind(R"({"Username":"","Avatar":"0","Level":0,)", 0), 0u) << text;
}

TEST(JsonWriting, FromValueReadsAParsedDocument) {
  // A braced list of key and value pairs builds an object. Case folding applies to a tree just as
  // it does to text.
  auto token = json::FromValue<Token>(nlohmann::json{{"ACCESS_TOKEN", "x"}, {"expires_in", 5}});
  ASSERT_TRUE(token.Ok());
  EXPECT_EQ(token->Access_token, "x");
  EXPECT_EQ(token->Expires_in, 5);
}

}  // namespace

namespace {

// Damaged copies of a valid text: both parsers must accept and refuse the same ones
// and read the same values, so the fast one is no more lenient than the strict one.
TEST(JsonReadingBackends, AgreeOnDamagedText) {
  // The adjacent literals join into one text that both parsers accept before damage. Its two-byte
  // letters let a change to a single byte break the UTF-8 as well.
  const std::string valid =
      R"({"Username":"Маша","Level":12,"Big":-7,"Confirmed":true,"Ratio":0.5,"Score":1e3,"Mood":7,)"
      R"("Currencies":{"point":1,"stickers":2},"Info":null,"Tags":["a","\u0431"],"Counts":{"k":3},)"
      R"("History":[{"point":4}],"Extra":{"x":[1,{"y":false}]},"unknown":[null,{"z":"w"}]})";
  // Mostly characters with a meaning in JSON, so a change tends to alter structure, numbers or
  // escapes and not just the letters of a string.
  const char replacements[] = {'"', ',', ':', '[', ']', '{', '}', '1', '-', '.', 'e', 'n', 't', ' ', '\\', 'x'};
  // A fixed seed repeats the same damage on each run, so a failing text can be reproduced.
  std::uint32_t seed = 2024;
  // Advances the seed and returns it. Unsigned arithmetic wraps at 32 bits, which the generator
  // depends on.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = valid;
    std::size_t at = next() % text.size();
    // Replaces, removes or inserts one byte. `at` is below the current size, so it is valid in all
    // three cases.
    switch (next() % 3) {
      case 0: text[at] = replacements[next() % sizeof replacements]; break;
      case 1: text.erase(at, 1); break;
      default: text.insert(at, 1, replacements[next() % sizeof replacements]);
    }
    // Each round starts from a fresh copy of the valid text, so a text carries one change at a
    // time.
    auto fast = json::Deserialize<Profile>(text, {json::Backend::Simdjson});
    auto strict = json::Deserialize<Profile>(text, {json::Backend::Nlohmann});
    ASSERT_EQ(fast.Ok(), strict.Ok()) << text << "\nsimdjson: " << fast.Error() << "\nnlohmann: " << strict.Error();
    // Values are compared only if the text was accepted; a refused one holds no Profile to
    // serialize.
    if (fast.Ok()) {
      ++accepted;
      EXPECT_EQ(json::Serialize(*fast), json::Serialize(*strict)) << text;
    }
  }
  // If no damaged text had been accepted, the comparison of values would never have run and the
  // test would prove too little.
  EXPECT_GT(accepted, 0);
}

}  // namespace
