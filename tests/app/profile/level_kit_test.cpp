// The status ladder, its task lists and icons, and the header's scroll switch.
#include <gtest/gtest.h>

#include "app/profile/level_element.h"
#include "app/profile/level_icons.h"
#include "app/profile/profile_scrolling.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "tests/support/world/test_world.h"

using namespace TesmarGroup::LevelStatistic;

namespace {

// The starting values make a missing event visible: -1 lies outside the 0 to 1 range of progress,
// and progressOn turns false only if the element reports it.
struct Shown {
  std::string name;
  float progress = -1;
  bool progressOn = true;
};

class LevelKitTest : public ::testing::Test {
 protected:
  LevelKitTest() {
    tw.LoadEmptyScene("Profile");
    // Each status element records what it was given into `shown`, by instance.
    engine::Resources::Register("Test/Status", [this](engine::GameObject& root) {
      auto* element = root.AddComponent<UI::LevelElement>();
      // The listeners keep the slot number and look the entry up on each call; a reference into
      // the vector would dangle once a later resize moves its storage.
      const size_t slot = made++;
      shown.resize(made);
      element->statusNameChanged.AddListener([this, slot](const std::string& n) { shown[slot].name = n; });
      element->onProgressChanged.AddListener([this, slot](float p) { shown[slot].progress = p; });
      element->onProgressStateChanged.AddListener([this, slot](bool on) { shown[slot].progressOn = on; });
    });
    // Numbers and descriptions go into one list, so a test can check their order relative to each
    // other as well as their text.
    engine::Resources::Register("Test/Task", [this](engine::GameObject& root) {
      auto* task = root.AddComponent<Description::LevelDescriptionElement>();
      task->numberStringFormat = "Задание {0}";
      task->onNumberChanged.AddListener([this](const std::string& n) { tasks.push_back(n); });
      task->onDescriptionChanged.AddListener([this](const std::string& d) { tasks.push_back(d); });
    });
    factory = engine::GameObject::Create("Ladder")->AddComponent<UI::LevelElementFactory>();
    factory->prefab = "Test/Status";
  }

  // Builds one status per score, in the given order, named after it: 1000 becomes "S1000".
  static std::vector<std::shared_ptr<const Data::LevelData>> Statuses(std::vector<int> scores) {
    std::vector<std::shared_ptr<const Data::LevelData>> out;
    for (int s : scores) out.push_back(std::make_shared<Data::LevelData>(s, "S" + std::to_string(s)));
    return out;
  }

  testkit::TestWorld tw;
  UI::LevelElementFactory* factory = nullptr;
  size_t made = 0;
  std::vector<Shown> shown;
  std::vector<std::string> tasks;
};

TEST_F(LevelKitTest, ProgressRunsBetweenEachStatusAndTheNextAndTheLastHasNone) {
  // With 550 points the first status is at (550 - 100) / (1000 - 100) = 0.5. The second runs from
  // 1000 to 3000, so 550 is clamped to 0. The third has no next status to run to, and its progress
  // is switched off.
  factory->SetStatuses(Statuses({100, 1000, 3000}), 550);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_FLOAT_EQ(shown[0].progress, 0.5f);
  EXPECT_TRUE(shown[0].progressOn);
  EXPECT_FLOAT_EQ(shown[1].progress, 0.0f) << "below its lower bound";
  EXPECT_FLOAT_EQ(shown[2].progress, 0.0f);
  EXPECT_FALSE(shown[2].progressOn);
  EXPECT_EQ(shown[1].name, "S1000");
  EXPECT_EQ(factory->awardsInstances[0]->gameObject()->parent(), factory->gameObject());

  // The arguments are lower bound, upper bound and value. Equal bounds would mean a division by
  // zero and give 0 instead, whatever the value; 99 in the range 0 to 10 is clamped to 1.
  EXPECT_FLOAT_EQ(UI::LevelElementFactory::InverseLerp(5, 5, 9), 0.0f);
  EXPECT_FLOAT_EQ(UI::LevelElementFactory::InverseLerp(0, 10, 99), 1.0f);
}

TEST_F(LevelKitTest, FewerStatusesHideTheSurplusInstancesAndMakeNone) {
  factory->SetStatuses(Statuses({1, 2, 3, 4, 5}), 0);
  // Surplus instances are deactivated and kept: after five statuses and then three, the last two
  // are still in awardsInstances, in their old positions.
  factory->SetStatuses(Statuses({1, 2, 3}), 0);
  EXPECT_EQ(made, 5u);
  std::vector<bool> active;
  for (auto& e : factory->awardsInstances) active.push_back(e->gameObject()->activeSelf());
  EXPECT_EQ(active, (std::vector<bool>{true, true, true, false, false}));
  // The fourth status takes the hidden fourth instance again, so the number made stays at 5.
  factory->SetStatuses(Statuses({1, 2, 3, 4}), 0);
  EXPECT_EQ(made, 5u);
  EXPECT_TRUE(factory->awardsInstances[3]->gameObject()->activeSelf());
}

TEST_F(LevelKitTest, AStatusWithoutDataIsRefusedAndTasksAreNumberedFromOne) {
  auto* object = engine::GameObject::Create("Status");
  auto* element = object->AddComponent<UI::LevelElement>();
  auto* list = engine::GameObject::Create("Tasks", object)->AddComponent<Description::LevelDescriptionFactory>();
  list->prefab = "Test/Task";
  element->descriptionFactory = engine::Handle<Description::LevelDescriptionFactory>(list);
  std::vector<bool> content;
  // Counts content updates: the later SetData(nullptr) has to leave this list at a single true, or
  // listeners would be told of a change that did not happen.
  element->onUpdateContent.AddListener([&](bool has) { content.push_back(has); });

  // The second task gives only its text, so its flag takes the default; both tasks are listed and
  // numbered regardless of the flag.
  auto data = std::make_shared<Data::LevelData>(
      1000, "Бронзовый", nullptr, std::vector<Data::LevelDescriptionData>{{"Открой главу", true}, {"Найди игрушку"}});
  element->SetData(data);
  element->SetData(nullptr);
  EXPECT_EQ(element->Data(), data) << "no data changes nothing";
  EXPECT_EQ(content, (std::vector<bool>{true}));
  // Each task reports its number before its description, and the tasks keep the order of the data.
  EXPECT_EQ(tasks, (std::vector<std::string>{"Задание 1", "Открой главу", "Задание 2", "Найди игрушку"}));

  Data::LevelData defaults;
  EXPECT_EQ(defaults.requiredScore(), 100);
  EXPECT_EQ(defaults.statusScoreName(), "Default status");
}

TEST_F(LevelKitTest, LevelIconsFallBackToTheDefault) {
  Description::LevelIcons icons;
  icons.defaultIcon = engine::MakeSprite("default", 1, 1);
  // Covers three lookups: level 2 appears twice and the first entry wins, level 3 has an entry
  // without a sprite and gets the default, and level 7 has no entry at all.
  icons.collectionOfLevelIcons = {
      {2, engine::MakeSprite("two", 1, 1)}, {3, nullptr}, {2, engine::MakeSprite("x", 1, 1)}};
  EXPECT_EQ(icons.GetIconByLevel(2)->name, "two");
  EXPECT_EQ(icons.GetIconByLevel(3)->name, "default");
  EXPECT_EQ(icons.GetIconByLevel(7)->name, "default");
}

TEST_F(LevelKitTest, TheScrollSwitchReportsPastItsThresholdsButNeverAtTheEnds) {
  auto* area = engine::GameObject::Create("Scroll");
  auto* scroll = area->AddComponent<engine::ScrollRect>();
  auto* content = engine::GameObject::Create("Content", area)->AddComponent<engine::RectTransform>();
  scroll->content = engine::Handle<engine::RectTransform>(content);
  auto* proxy = area->AddComponent<ProfileScrollProxy>();
  auto* header = engine::GameObject::Create("Header");
  // The header stays inactive until its list holds the proxy and the listener is attached, so
  // enabling it finds the complete setup.
  header->SetActive(false);
  auto* scrolling = header->AddComponent<ProfileScrolling>();
  scrolling->scrollRects.emplace_back(proxy);
  std::vector<bool> animation;
  scrolling->onChangeAnimation.AddListener([&](bool up) { animation.push_back(up); });
  header->SetActive(true);

  // Sets the content's offset first and then raises the scroll event by hand, because the switch
  // is judged by both: the offset against its thresholds, and the vertical value, where 1 and 0
  // are the two ends.
  auto move = [&](float y, float value) {
    content->anchoredPosition.y = y;
    scroll->onValueChanged.Invoke({0, value});
  };
  move(700, 1);  // the very top never reports
  move(700, 0);
  // Three moves at mid-scroll yield only two reports, first true and then false, so not every
  // scroll event is passed on.
  move(700, 0.5f);
  move(300, 0.5f);
  move(0, 0.5f);
  EXPECT_EQ(animation, (std::vector<bool>{true, false}));

  // Checks each side alone: first the header is off while the proxy is active, then the header is
  // on while the proxy's object is off. The same move reported nothing in either case, so the
  // count stays at 2.
  header->SetActive(false);
  move(700, 0.5f);
  area->SetActive(false);
  header->SetActive(true);
  move(700, 0.5f);
  EXPECT_EQ(animation.size(), 2u) << "neither a disabled switch nor a disabled proxy reports";
}

}  // namespace
