/*
 * Exercises the helper functions for text, sequences, components, textures and delayed calls. The
 * fixture supplies an empty scene and a host component; the waiting helpers run as routines on
 * that host, so they make progress only while the world is stepped and stop when its object is
 * deactivated. Some checks run against both namespaces that offer the same helper. Random results
 * are tested by range or by repetition, never by exact order.
 */
#include "TesmarGroup.Utility/extension_methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

class ExtensionMethodsTest : public ::testing::Test {
 protected:
  ExtensionMethodsTest() {
    w.LoadEmptyScene();
    host = GameObject::Create("Host")->AddComponent<Text>();
  }
  // Frames last 1/60 s, and the timing tolerances below are built from that length.
  testkit::TestWorld w{1.0 / 60};
  Component* host = nullptr;
};

TEST_F(ExtensionMethodsTest, IsNumericAcceptsDigitsOfAnyScriptAndPointsOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"12.5", true},
      {"...", true},
      {"", true},
      {"007", true},
      {"\u0661\u0662\u0663", true},  // Arabic-Indic digits
      {"\uFF15", true},              // fullwidth five
      {"-1", false},
      {"+1", false},
      {"1,5", false},
      {"1 2", false},
      {" ", false},
      {"12a", false},
      {"\u00BD", false},  // a vulgar fraction is a number but not a decimal digit
      {"\xFF", false},
      {"\xD9", false},  // not UTF-8
  };
  // Both variants must agree on each row, including the empty text, which counts as numeric
  // because it holds no character to reject.
  for (auto [text, numeric] : cases) {
    EXPECT_EQ(ExtensionMethods::IsNumeric(text), numeric) << '"' << text << '"';
    EXPECT_EQ(TesmarGroup::Utiles::ExtensionMethods::IsNumeric(text), numeric) << '"' << text << '"';
  }
}

TEST_F(ExtensionMethodsTest, SequenceOperations) {
  std::vector<int> one{7};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ExtensionMethods::RandomElement(one), 7);
  std::vector<int> none;
  EXPECT_THROW(ExtensionMethods::RandomElement(none), std::out_of_range);

  // The result is a reference to the container passed in, not a copy, and an empty one is
  // accepted.
  EXPECT_EQ(&ExtensionMethods::Shuffle(none), &none);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(ExtensionMethods::Shuffle(one), std::vector<int>{7});
  std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
  bool moved = false;
  // A fair shuffle may leave the order as it was, for eight items about once in 40320 tries.
  // Repeating up to 20 times makes a false failure practically impossible, and the sorted copy
  // proves that no item was lost or doubled.
  for (int round = 0; round < 20 && !moved; ++round) {
    auto copy = many;
    TesmarGroup::Utiles::ExtensionMethods::Shuffle(copy);
    auto sorted = copy;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, many);
    moved = copy != many;
  }
  EXPECT_TRUE(moved);

  std::vector<std::string> seen;
  std::vector<std::string> words{"a", "b"};
  auto& same = ExtensionMethods::ForEach(words, [&](std::string& s) { seen.push_back(s); });
  EXPECT_EQ(&same, &words);
  // The callback may also take the index, counted from 0, so b is recorded as b1.
  ExtensionMethods::ForEach(words, [&](std::string& s, int index) { seen.push_back(s + std::to_string(index)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "a0", "b1"}));

  int got = 0;
  auto call = ExtensionMethods::PartialApply([&](int v) { got = v; }, 42);
  EXPECT_EQ(got, 0);
  call();
  EXPECT_EQ(got, 42);

  for (int i = 0; i < 200; ++i) {
    // The bounds are given in reverse on purpose: the larger one may come first and the result
    // still lies between 1 and 2.
    float r = ExtensionMethods::Random(Vector2{2, 1});
    EXPECT_GE(r, 1);
    EXPECT_LE(r, 2);
  }
  EXPECT_EQ(ExtensionMethods::Random(Vector2{3, 3}), 3);

  const Text* missing = nullptr;
  EXPECT_FALSE(ExtensionMethods::Exist(missing));
  EXPECT_TRUE(ExtensionMethods::Exist(host));
}

TEST_F(ExtensionMethodsTest, ComponentsAndTextures) {
  auto* image = ExtensionMethods::GetOrAddComponent<Image>(host);
  // The second call has to find the component added by the first, so the object ends up with one
  // Image.
  EXPECT_EQ(ExtensionMethods::GetOrAddComponent<Image>(host), image);
  EXPECT_EQ(host->gameObject()->GetComponents<Image>().size(), 1u);

  auto texture = std::make_shared<Texture2D>(4, 2, "photo");
  auto sprite = ExtensionMethods::ToSprite(texture);
  EXPECT_EQ(sprite->rect, (Rect{0, 0, 4, 2}));
  EXPECT_EQ(sprite->pivot, (Vector2{0.5f, 0.5f}));
  EXPECT_EQ(sprite->texture, texture);

  const Color32 A{255, 0, 0, 255}, B{0, 0, 255, 255};
  auto strip = std::make_shared<Texture2D>(2, 1);
  strip->SetPixel(0, 0, A);
  strip->SetPixel(1, 0, B);
  // Row 0 is the bottom one. The 2 by 1 strip becomes 1 by 2, and the direction decides whether
  // the left pixel A lands in row 0 or row 1.
  auto ccw = ExtensionMethods::RotateTexture(strip, false);
  ASSERT_EQ(ccw->width(), 1);
  ASSERT_EQ(ccw->height(), 2);
  EXPECT_EQ(ccw->GetPixel(0, 0), A) << "counter-clockwise: A at the bottom";
  EXPECT_EQ(ccw->GetPixel(0, 1), B);
  auto cw = ExtensionMethods::RotateTexture(strip, true);
  EXPECT_EQ(cw->GetPixel(0, 1), A) << "clockwise: A at the top";
  EXPECT_EQ(cw->GetPixel(0, 0), B);
  // The pixels are applied once for the whole texture, not once per pixel.
  EXPECT_EQ(cw->applyCount(), 1);
}

TEST_F(ExtensionMethodsTest, WaitWhileRunsOnceWhenTheConditionEnds) {
  int calls = 0;
  ExtensionMethods::WaitWhileAndExecute(
      host, [] { return false; }, [&] { ++calls; });
  EXPECT_EQ(calls, 1) << "already false: at once";

  calls = 0;
  const double start = Time::time();
  double calledAt = -1;
  ExtensionMethods::WaitWhileAndExecute(
      host, [start] { return Time::time() - start < 0.3; },
      [&] {
        ++calls;
        calledAt = Time::time();
      });
  w.StepFor(1);
  EXPECT_EQ(calls, 1);
  EXPECT_GE(calledAt - start, 0.3 - 1e-9);
  // The upper limit allows 0.01 s and one frame beyond the 0.3 s, about 0.327 s in all.
  EXPECT_LE(calledAt - start, 0.3 + 0.01 + 1.0 / 60 + 1e-6);
}

TEST_F(ExtensionMethodsTest, TimedRoutines) {
  int cycles = 0;
  auto cycle = ExtensionMethods::ExecuteCicle(host, 0.5f, [&] { ++cycles; });
  // The first call comes after a full period, so 1.25 s holds the calls at 0.5 and 1.0. The two
  // further seconds show that Stop ends the cycle.
  w.StepFor(1.25);
  cycle.Stop();
  w.StepFor(2);
  EXPECT_EQ(cycles, 2);

  int once = 0;
  ExtensionMethods::WaitAndExecute(host, 0.5f, [&] { ++once; });
  w.StepFor(0.4);
  EXPECT_EQ(once, 0);
  w.StepFor(0.2);
  EXPECT_EQ(once, 1);

  // At the end of this frame, after the frame's updates.
  std::vector<int64_t> frames;
  ExtensionMethods::WaitEndOfFrameAndExecute(host, [&] { frames.push_back(Time::frameCount()); });
  EXPECT_TRUE(frames.empty());
  // Read before the step, so the frame that runs the callback is numbered one higher.
  const int64_t frame = Time::frameCount();
  w.Step();
  EXPECT_EQ(frames, (std::vector<int64_t>{frame + 1}));

  // Routines end with their component.
  int afterDisable = 0;
  ExtensionMethods::WaitAndExecute(host, 0.1f, [&] { ++afterDisable; });
  // Deactivated before the 0.1 s have passed, so the pending call is dropped, not postponed.
  host->gameObject()->SetActive(false);
  w.StepFor(0.5);
  EXPECT_EQ(afterDisable, 0);
  EXPECT_THROW(ExtensionMethods::WaitAndExecute(nullptr, 1, [] {}), std::invalid_argument);
}

}  // namespace
