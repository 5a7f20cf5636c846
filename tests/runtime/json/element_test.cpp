// Views of a parsed document: what each value reads as, and records read through them as from
// a parsed nlohmann tree.
#include "platform/json/element.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace {

// Nested in Sheet both directly and in a list. Its label is required, so errors from inside a
// record can be compared too.
struct Part {
  std::string label;
  int size = 0;
};
// Holds a member of each kind the comparison covers: scalars, an optional, containers, raw JSON
// and nested records.
struct Sheet {
  std::string name;
  int count = 0;
  unsigned width = 0;
  double ratio = 0;
  bool open = false;
  std::optional<int> limit;
  std::vector<std::string> tags;
  std::map<std::string, int> counts;
  // Takes any JSON value unconverted, so nested content of mixed types can be compared.
  nlohmann::json extra;
  Part part;
  std::vector<Part> parts;
};

}  // namespace

// A specialization of json::Record cannot be written inside the unnamed namespace, so that
// namespace is closed here and reopened after the tables.
template <>
struct json::Record<Part> {
  // Pairs each key with a member pointer. Size has no Required flag, so {"label": "q"} is a
  // complete Part and size stays 0.
  static constexpr auto members =
      std::tuple{json::Member("label", &Part::label, json::Required), json::Member("size", &Part::size)};
};
template <>
struct json::Record<Sheet> {
  static constexpr auto members =
      std::tuple{json::Member("name", &Sheet::name),   json::Member("count", &Sheet::count),
                 json::Member("width", &Sheet::width), json::Member("ratio", &Sheet::ratio),
                 json::Member("open", &Sheet::open),   json::Member("limit", &Sheet::limit),
                 json::Member("tags", &Sheet::tags),   json::Member("counts", &Sheet::counts),
                 json::Member("extra", &Sheet::extra), json::Member("part", &Sheet::part),
                 json::Member("parts", &Sheet::parts)};
};

namespace {

// Runs `check` on the root of `text`, which must parse.
template <class Check>
void WithRoot(const std::string& text, Check check) {
  // The root is handed out inside the callback, so the checks run there; the empty Status returned
  // afterwards means success.
  const json::Status parsed = json::ReadElement(text, [&](json::Element root) -> json::Status {
    check(root);
    return {};
  });
  // Text that fails to parse never reaches `check`. This assertion is what makes that a test
  // failure instead of a silent pass.
  ASSERT_TRUE(parsed) << text << ": " << parsed.Error();
}

// Collects the items so that a test can index them; the source is walked through iterators.
std::vector<json::Element> Items(json::Element list) {
  return std::vector<json::Element>(list.items().begin(), list.items().end());
}

TEST(JsonElement, ScalarsReadAsWritten) {
  WithRoot(R"([null, true, -5, 18446744073709551615, 1.5, 16777217, "Ма\u0448а\n", 9223372036854775807, -0.0])",
           [](json::Element root) {
             ASSERT_TRUE(root.IsArray());
             ASSERT_EQ(root.size(), 9u);
             const std::vector<json::Element> v = Items(root);
             EXPECT_TRUE(v[0].IsNull());
             EXPECT_TRUE(v[1].IsBool() && v[1].GetBool());
             // IsUnsigned is not about the sign: it is true for the value above the int64 range at
             // v[3], but false for the int64 maximum at v[7].
             EXPECT_TRUE(v[2].IsInteger() && !v[2].IsUnsigned());
             EXPECT_EQ(v[2].GetInt64(), -5);
             EXPECT_EQ(v[2].GetDouble(), -5.0);
             EXPECT_TRUE(v[3].IsUnsigned());
             EXPECT_EQ(v[3].GetUInt64(), std::numeric_limits<std::uint64_t>::max());
             EXPECT_TRUE(v[4].IsNumber() && !v[4].IsInteger());
             EXPECT_EQ(v[4].GetDouble(), 1.5);
             // An integer goes to float directly, not through a double.
             EXPECT_EQ(v[5].GetFloat(), static_cast<float>(16777217LL));
             EXPECT_EQ(v[6].GetString(), "Маша\n");
             EXPECT_TRUE(v[7].IsInteger() && !v[7].IsUnsigned());
             EXPECT_EQ(v[7].GetInt64(), std::numeric_limits<std::int64_t>::max());
             // -0.0 compares equal to 0.0, so the sign bit is tested instead.
             EXPECT_TRUE(std::signbit(v[8].GetDouble()));
             // Scalars act as empty containers: both ranges are empty and Find gives nothing, so a
             // caller can walk a value before knowing its kind.
             for (const json::Element& scalar : v) {
               EXPECT_EQ(scalar.size(), 0u);
               EXPECT_TRUE(scalar.items().begin() == scalar.items().end());
               EXPECT_TRUE(scalar.members().begin() == scalar.members().end());
               EXPECT_FALSE(scalar.Find("x"));
             }
           });
}

TEST(JsonElement, MembersKeepTheirOrderAndFindTakesTheLastOfAName) {
  WithRoot(R"({"b": 1, "a": {"x": []}, "b": [3, 4], "": null})", [](json::Element root) {
    ASSERT_TRUE(root.IsObject());
    // The repeated "b" counts twice, and the empty key counts as a member.
    EXPECT_EQ(root.size(), 4u);
    std::vector<std::string> keys;
    for (json::Element::Member m : root.members()) keys.emplace_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "b", ""}));
    // Visited in one call: the same members in the same order.
    std::vector<std::pair<std::string, json::ValueKind>> visited;
    root.ForEachMember([&](const json::Element::Member& m) { visited.emplace_back(m.key, m.value.kind()); });
    EXPECT_EQ(visited, (std::vector<std::pair<std::string, json::ValueKind>>{{"b", json::ValueKind::Number},
                                                                             {"a", json::ValueKind::Object},
                                                                             {"b", json::ValueKind::Array},
                                                                             {"", json::ValueKind::Null}}));
    bool visitedAList = false;
    root.Find("b")->ForEachMember([&](const json::Element::Member&) { visitedAList = true; });
    EXPECT_FALSE(visitedAList) << "a list has no members";
    std::vector<std::int64_t> items;
    // Find picks the second "b", the list; the first one is the number 1.
    root.Find("b")->ForEachItem([&](const json::Element& item) { items.push_back(item.GetInt64()); });
    EXPECT_EQ(items, (std::vector<std::int64_t>{3, 4}));
    // Would empty the list filled just above if it were ever called, so the size of 2 proves that
    // it was not.
    root.ForEachItem([&](const json::Element&) { items.clear(); });
    EXPECT_EQ(items.size(), 2u) << "an object has no items";
    // The result may hold nothing, so it is tested before it is dereferenced.
    const auto b = root.Find("b");
    ASSERT_TRUE(b && b->IsArray());
    EXPECT_EQ(Items(*b)[1].GetInt64(), 4);
    ASSERT_TRUE(root.Find("a"));
    EXPECT_TRUE(root.Find("a")->Find("x")->IsArray());
    EXPECT_EQ(root.Find("a")->Find("x")->size(), 0u);
    EXPECT_TRUE(root.Find("")->IsNull());
    EXPECT_FALSE(root.Find("c"));
  });
}

TEST(JsonElement, TextThatIsNotOneJsonValueIsRefused) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL: built from a plain literal, the string would end before
  // it and be valid JSON.
  for (const std::string& text : {"{"s, "[1,]"s, "{} {}"s, ""s, "{\"a\": 1}\0"s, "tru"s}) {
    bool called = false;
    // The callback must not run at all on refused text, not even for "{} {}", whose first value is
    // complete.
    const json::Status parsed = json::ReadElement(text, [&](json::Element) -> json::Status {
      called = true;
      return {};
    });
    EXPECT_FALSE(parsed) << text;
    EXPECT_FALSE(called) << text;
  }
  // The reader's own failure is the result.
  EXPECT_EQ(json::ReadElement("1", [](json::Element) { return json::Status::Failure("no"); }).Error(), "no");
}

// Content files read records through elements where they were read from a parsed tree: both
// must give the same values and the same messages.
TEST(JsonElement, RecordsReadAsFromAParsedTree) {
  // Accepted and refused texts together: keys in another case, repeated keys, nulls, wrong types,
  // a missing required label, and numbers past int64 (9223372036854775808) or past int alone
  // (3000000000).
  const char* texts[] = {
      R"({"name": "a", "count": -3, "width": 7, "ratio": 2, "open": true, "limit": null, "tags": ["x", "y"],
          "counts": {"k": 1, "j": 2}, "extra": {"deep": [1, 2.5, "z", null, {"q": false}]},
          "part": {"LABEL": "p", "size": 4}, "parts": [{"label": "q"}], "unknown": [1]})",
      R"({"name": 2.50, "limit": 5})",
      R"({"name": 18446744073709551615})",
      R"({"name": null, "tags": null, "parts": null})",
      R"({"counts": {"k": 1, "k": 2}, "name": "first", "name": "second"})",
      R"({"count": 1.5})",
      R"({"count": 9223372036854775808})",
      R"({"count": 3000000000})",
      R"({"width": 2.5})",
      R"({"ratio": "1"})",
      R"({"open": 1})",
      R"({"tags": ["x", 2]})",
      R"({"counts": []})",
      R"({"part": {"size": 1}})",
      R"({"parts": [{"label": "a"}, {"label": []}]})",
      R"([])",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const auto fromTree = json::FromValue<Sheet>(nlohmann::json::parse(text));
    // Optional because it is filled inside the callback. The assertion in WithRoot returns from
    // WithRoot alone, so the check below is needed before the value is used.
    std::optional<json::Result<Sheet>> fromElement;
    WithRoot(text, [&](json::Element root) { fromElement = json::FromElement<Sheet>(root); });
    ASSERT_TRUE(fromElement);
    // If the tree was read, a mismatch means the element failed, so its error is shown; otherwise
    // the tree's error is.
    ASSERT_EQ(fromElement->Ok(), fromTree.Ok()) << (fromTree.Ok() ? fromElement->Error() : fromTree.Error());
    // Sheet has no equality operator, so values are compared by their serialized text, and
    // failures by their message.
    if (fromTree.Ok())
      EXPECT_EQ(json::Serialize(fromElement->Value()), json::Serialize(fromTree.Value()));
    else
      EXPECT_EQ(fromElement->Error(), fromTree.Error());
  }
}

TEST(JsonElement, UnsignedMembersTakeIntegersOfTheirRange) {
  // The expected width matters only where ok is true. 4294967295 is 2^32 - 1, the largest 32-bit
  // value; one more is refused, not wrapped to 0, and so is -1. 1e2 is refused although it equals
  // 100, because it is not written as an integer.
  struct Case {
    const char* text;
    bool ok;
    unsigned width;
  } cases[] = {{R"({"width": 0})", true, 0},
               {R"({"width": 4294967295})", true, 4294967295u},
               {R"({"width": 4294967296})", false, 0},
               {R"({"width": -1})", false, 0},
               {R"({"width": 1e2})", false, 0}};
  for (const Case& c : cases) {
    WithRoot(c.text, [&](json::Element root) {
      const auto sheet = json::FromElement<Sheet>(root);
      ASSERT_EQ(sheet.Ok(), c.ok) << c.text << ": " << (sheet.Ok() ? "" : sheet.Error());
      if (c.ok) { EXPECT_EQ(sheet->width, c.width) << c.text; }
    });
  }
}

}  // namespace
