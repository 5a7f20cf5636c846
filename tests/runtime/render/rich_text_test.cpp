/*
 * Checks how marked-up text is split into styled runs. Each test parses text with a base colour
 * and size 36, then compares the runs' texts or styles.
 */
#include "runtime/render/sdl/rich_text.h"

#include <gtest/gtest.h>

namespace {

using runtime::ParseRichText;

TEST(RichText, TagsBecomeStylesAndUnknownTagsStayAsWritten) {
  struct Case {
    const char* text;
    bool rich;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"Привет, <b>мир</b>!", true, {"Привет, ", "мир", "!"}},
      {"Привет, <b>мир</b>!", false, {"Привет, <b>мир</b>!"}},
      {"a <blink>b</blink>", true, {"a <blink>b</blink>"}},
      {"a < b > c", true, {"a < b > c"}},
      {"<color=#zzzzzz>x</color>", true, {"<color=#zzzzzz>x</color>"}},
      {"x</b>y", true, {"x</b>y"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (auto& run : ParseRichText(c.text, c.rich, {}, 36)) got.push_back(run.text);
    EXPECT_EQ(got, c.texts) << c.text;
  }
}

TEST(RichText, NestedStylesCloseInOrder) {
  const auto runs = ParseRichText("<b>a<color=#FF000080><size=72>b</size>c</color></b>d", true, {1, 1, 1, 1}, 36);
  // Four runs: a is bold; b adds the colour and size 72; c has lost the size tag, so it is back at
  // 36 but still red and bold; d has the base style again. The colour's last byte is alpha: hex 80
  // is 128, so 128 / 255.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[1].size, 72);
  EXPECT_EQ(runs[1].color, (engine::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(runs[2].size, 36);
  EXPECT_EQ(runs[2].color.g, 0);
  EXPECT_TRUE(runs[2].bold);
  EXPECT_FALSE(runs[3].bold);
  EXPECT_EQ(runs[3].color, (engine::Color{1, 1, 1, 1}));
}

TEST(RichText, LinksAreUnderlined) {
  const auto runs = ParseRichText(R"(see <link="terms">the terms</link>)", true, {}, 36);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].text, "the terms");
  EXPECT_TRUE(runs[1].underline);
  EXPECT_FALSE(runs[0].underline);
}

}  // namespace
