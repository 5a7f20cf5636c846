/*
 * Pins the text that composite format strings produce, the strings that are refused, and a
 * component that passes formatted text to listeners. The first two tests call FormatComposite
 * directly with a span of values. The last one sets formatString on a component and collects what
 * it emits, so a format it cannot apply shows up as a missing entry instead of an exception.
 */
#include "TesmarGroup.Utility/composite_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TesmarGroup.Utility/string_formatter.h"
#include "tests/support/world/test_world.h"

using namespace TesmarGroup::Utility;

namespace {

TEST(CompositeFormatTest, FormatsNumbersAsTheSpecifiersSay) {
  struct Case {
    const char* format;
    FormatValue value;
    const char* expected;
  };
  // Rounding works on the stored binary value: 0.125 is exact, so it is a true half and goes up to
  // 0.13. A percent sign scales by 100 first, so 0.256 becomes 25.6 and prints as 26%. In {{{0}}}
  // the doubled braces are literal ones around a normal item, and a text value ignores a number
  // pattern.
  const Case cases[] = {
      {"{0}", int64_t{5}, "5"},
      {"{0}", int64_t{-12}, "-12"},
      {"{0}", 0.1f, "0.1"},
      {"{0}", 2.5, "2.5"},
      {"{0}", 1e15, "1E+15"},
      {"{0}", 0.00001, "1E-05"},
      {"{0}", true, "True"},
      {"{0:0.00}", 1.5, "1.50"},
      {"{0:0.00}", 0.125, "0.13"},  // half away from zero
      {"{0:0.00}", 1.005, "1.00"},  // 1.005 is stored just below
      {"{0:0.00}", int64_t{3}, "3.00"},
      {"{0:0.00}", -1.5, "-1.50"},
      {"{0:0.##}", 2.0, "2"},
      {"{0:#,##0.#}", 1234.56, "1,234.6"},
      {"{0:00}", int64_t{7}, "07"},
      {"{0:0%}", 0.256, "26%"},
      {"{0:Очки 0}", int64_t{9}, "Очки 9"},
      {"{0:F1}", 2.25, "2.3"},
      {"{0:F}", int64_t{2}, "2.00"},
      {"{0:N0}", int64_t{1234567}, "1,234,567"},
      {"{0:D3}", int64_t{7}, "007"},
      {"{0:X}", int64_t{255}, "FF"},
      {"{0:P1}", 0.5, "50.0 %"},
      {"{0:E2}", 1234.0, "1.23E+003"},
      {"{0,5}", int64_t{5}, "    5"},
      {"{0,-3}|", int64_t{5}, "5  |"},
      {"{{{0}}}", int64_t{1}, "{1}"},
      {"{0:0.00}", std::string("text"), "text"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatComposite(c.format, {&c.value, 1}), c.expected) << c.format;

  const std::vector<FormatValue> sizes{12.3456, 80.0};
  EXPECT_EQ(FormatComposite("{0:0.00}мб из {1:0.00}мб", sizes), "12.35мб из 80.00мб");
}

TEST(CompositeFormatTest, MalformedFormatsAreRejected) {
  const FormatValue v = int64_t{1};
  // Only one value is passed, so {1} is well formed but points past the end.
  for (const char* bad : {"{", "}", "{x}", "{1}", "{0,}", "{0:D2", "a}b"})
    EXPECT_THROW(FormatComposite(bad, {&v, 1}), FormatError) << bad;
  // A width past the bound would allocate whatever the text asks for.
  for (const char* wide : {"{0,-888888888}", "{0,888888888}", "{0,10001}", "{0,-2147483648}", "{0,99999999999}"})
    EXPECT_THROW(FormatComposite(wide, {&v, 1}), FormatError) << wide;
  // The bound is inclusive and holds for both alignments: 10000 pads one digit with 9999 spaces,
  // while 10001 is refused above.
  EXPECT_EQ(FormatComposite("{0,10000}", {&v, 1}).size(), 10000u);
  EXPECT_EQ(FormatComposite("{0,-10000}", {&v, 1}), "1" + std::string(9999, ' '));
  const FormatValue f = 1.5;
  // D takes whole numbers only, so the same specifier that works for an integer throws for 1.5.
  EXPECT_THROW(FormatComposite("{0:D2}", {&f, 1}), FormatError);
}

TEST(StringFormatterTest, EmitsTheFormattedTextToItsListeners) {
  testkit::TestWorld w;
  auto* f = engine::GameObject::Create("Score")->AddComponent<StringFormatter>();
  f->Format(5);  // no listener: nothing to do
  std::vector<std::string> out;
  f->stringResult.AddListener([&](const std::string& s) { out.push_back(s); });
  f->formatString = "Очки: {0}";
  f->Format(5);
  // An empty format string gives the plain text of the value, which is why the second 5 arrives
  // without its label.
  f->formatString = "";
  f->Format(5);
  f->Format(true);
  // Overload ranking turns a literal into a bool sooner than into a std::string, so this also
  // checks that the text is not printed as True.
  f->Format("слово");
  f->Format(0.5f);
  f->formatString = "{0:0.0} из {1}";  // one value only: logged, nothing emitted
  f->Format(2.0);
  EXPECT_EQ(out, (std::vector<std::string>{"Очки: 5", "5", "True", "слово", "0.5"}));
}

}  // namespace
