// The debug console: what is captured and how rows read, the bound on records, the list that
// keeps only the rows in sight, and what opens it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TesmarGroup.Console/console_creator.h"
#include "TesmarGroup.Console/console_element.h"
#include "TesmarGroup.Console/console_logger.h"
#include "TesmarGroup.Console/console_menu.h"
#include "platform/engine.h"
#include "platform/ui_views.h"
#include "runtime/content/content_loader.h"
#include "runtime/input/input_source.h"
#include "tests/support/world/test_world.h"

namespace {

using namespace TesmarGroup::Console;

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    tw.LoadEmptyScene();
    for (const char* file : {"console.template.json", "console_row.template.json"}) {
      const std::string path = std::string(COMPANION_SOURCE_DIR "/content/templates/") + file;
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      auto loaded = runtime::LoadTemplateFile(path, text.str(), nullptr);
      EXPECT_TRUE(loaded) << loaded.Error();
    }
  }
  // The rows of the console in sight, top first.
  std::vector<std::string> RowTexts(engine::GameObject& console) {
    std::vector<std::string> out;
    for (auto* element : console.GetComponentsInChildren<ConsoleElement>())
      out.push_back(element->gameObject()->GetComponentInChildren<engine::Text>()->text);
    return out;
  }

  testkit::TestWorld tw;
};

TEST(ConsoleRows, TimeOfDayAndColoursByKind) {
  EXPECT_EQ(Log::TimeOfDay(9, 5, 3), "[9:05:03]");
  EXPECT_EQ(Log::TimeOfDay(23, 59, 0), "[23:59:00]");
  const Log error("[9:05:03]:boom", "at Main()", LogType::Error);
  EXPECT_EQ(ConsoleElement::RowText(error),
            "<color=#CD4239>[9:05:03]:boom</color>\n<color=#A4A4A4>at Main()</color>\n\n");
  EXPECT_STREQ(ConsoleElement::ColourOf(LogType::Exception), "#CD4239");
  EXPECT_STREQ(ConsoleElement::ColourOf(LogType::Assert), "#CD4239");
  EXPECT_STREQ(ConsoleElement::ColourOf(LogType::Warning), "#FFC65B");
  EXPECT_STREQ(ConsoleElement::ColourOf(LogType::Log), "#BFBFBF");
}

TEST_F(ConsoleTest, CapturesRedactedLinesButWarningsAndKeepsTheLastFiveThousand) {
  engine::Debug::AddSecret("hunter-secret-42");
  auto* logger = engine::GameObject::Create("Logger")->AddComponent<ConsoleLogger>();
  engine::Debug::LogWarning("a warning");
  engine::Debug::LogError("password hunter-secret-42 rejected");
  engine::Debug::Log("line");
  ASSERT_EQ(logger->logs.size(), 2u);
  EXPECT_EQ(logger->logs[0].Type(), LogType::Error);
  EXPECT_EQ(logger->logs[0].Condition().find("hunter-secret-42"), std::string::npos);
  EXPECT_EQ(logger->logs[0].Condition().front(), '[');
  EXPECT_NE(logger->logs[0].Condition().find("]:password *** rejected"), std::string::npos);
  for (int i = 0; i < 5003; ++i) engine::Debug::Log("n" + std::to_string(i));
  ASSERT_EQ(logger->logs.size(), ConsoleLogger::MaxLogs);
  EXPECT_NE(logger->logs.front().Condition().find(":n3"), std::string::npos);
  EXPECT_NE(logger->logs.back().Condition().find(":n5002"), std::string::npos);
  logger->ClearLogs();
  EXPECT_TRUE(logger->logs.empty());
}

TEST_F(ConsoleTest, OnlyTheRowsInSightExistAndItOpensAtTheNewest) {
  ConsoleCreator::Initialize();
  engine::GameObject* console = ConsoleCreator::Instance();
  ASSERT_TRUE(console);
  ConsoleCreator::Initialize();  // a second call makes no second console
  EXPECT_EQ(ConsoleCreator::Instance(), console);
  engine::Debug::LogError("early failure");
  for (int i = 0; i < 50; ++i) engine::Debug::Log("line " + std::to_string(i));
  auto* screen = console->Find("Screen");
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_TRUE(RowTexts(*console).empty());

  runtime::InputSource input(tw.world());
  input.KeyPress(engine::KeyCode::F12);
  tw.Step(3);
  ASSERT_TRUE(screen->activeInHierarchy());
  auto rows = RowTexts(*console);
  auto* list = console->Find("Screen/List")->GetComponent<ConsolScrollView>();
  ASSERT_EQ(rows.size(), static_cast<size_t>(list->rowsInView()));
  // The newest record is the last row (the administrator panel's sign-in line comes after line 49).
  const auto& logs = console->GetComponent<ConsoleLogger>()->logs;
  EXPECT_NE(rows.back().find(logs.back().Condition()), std::string::npos) << testing::PrintToString(rows);
  EXPECT_NE(rows.front().find(logs[logs.size() - 2].Condition()), std::string::npos);
  // Older pages reach the error logged before the console opened.
  for (int i = 0; i < 30; ++i) list->PageUp();
  rows = RowTexts(*console);
  bool found = false;
  for (auto& r : rows) found |= r.find("<color=#CD4239>") == 0 && r.find(":early failure</color>") != std::string::npos;
  EXPECT_TRUE(found);
  // A new line while reading older ones leaves the place.
  const int first = list->firstVisible();
  engine::Debug::Log("newer");
  EXPECT_EQ(list->firstVisible(), first);
  list->JumpToLast();
  EXPECT_NE(RowTexts(*console).back().find(":newer</color>"), std::string::npos);
}

TEST_F(ConsoleTest, FiveMovingFingersOpenItFourOrOneRestingDoNot) {
  ConsoleCreator::Initialize();
  engine::GameObject* screen = ConsoleCreator::Instance()->Find("Screen");
  runtime::InputSource input(tw.world());
  auto fingers = [&](int count, int resting) {
    for (int i = 0; i < count; ++i) input.FingerDown(i, {100.0f + 100 * i, 500});
    tw.Step();
    for (int step = 1; step <= 3; ++step) {
      for (int i = resting; i < count; ++i) input.FingerMove(i, {100.0f + 100 * i, 500.0f + 20 * step});
      tw.Step();
    }
    for (int i = 0; i < count; ++i) input.FingerUp(i);
    tw.Step(2);
  };
  fingers(4, 0);
  EXPECT_FALSE(screen->activeSelf());
  fingers(5, 1);
  EXPECT_FALSE(screen->activeSelf());
  fingers(5, 0);
  EXPECT_TRUE(screen->activeSelf());
}

}  // namespace
