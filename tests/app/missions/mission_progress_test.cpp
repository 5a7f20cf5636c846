// The producers of this module (days of use, the runner's scores) and the totals binders.
#include <gtest/gtest.h>

#include "app/missions/day_conversion_controller.h"
#include "app/missions/fetch_mission_info.h"
#include "app/missions/mission_controller.h"
#include "app/missions/mission_game_checker.h"
#include "app/missions/update_mission_with_wait.h"
#include "platform/engine/calendar.h"
#include "platform/engine/game_object.h"
#include "tests/app/missions/missions_kit.h"

using engine::PlayerPrefs;

namespace {

// Day and score producers run here against the packaged three-mission list, unless a test installs
// its own.
class MissionProgressTest : public missionstest::MissionsFixture {
 protected:
  MissionProgressTest() { PackageList(); }

  // One start of the screen on `day`.
  void OpenOn(const char* day) {
    // The date is set before the component exists, because its start reads today. Parse's result
    // is dereferenced unchecked, so day must be a valid ISO date.
    engine::Calendar::SetToday(*engine::Date::Parse(day));
    auto* object = engine::GameObject::Create("Day");
    object->AddComponent<DayConversionController>();
    tw.Step();
    // Destroying the object and stepping again clears it away, so the next opening starts a new
    // component and only PlayerPrefs carries over.
    engine::Object::Destroy(object);
    tw.Step();
  }
};

TEST_F(MissionProgressTest, TheDayCounterCountsEachLaterCalendarDayOnceAndCompletesOnTheFourth) {
  OpenOn("2026-03-01");
  EXPECT_EQ(PlayerPrefs::GetString("lastDayOfEntry"), "2026-03-01");
  // The first opening records the day but starts no counter, since there is no earlier day to
  // compare with.
  EXPECT_FALSE(PlayerPrefs::HasKey("conversionDay"));

  struct Step {
    const char* day;
    // The second 2026-03-02 leaves the counter at 1. The jump to 2026-03-05 adds one, not three,
    // because openings on later days are counted and not the days between them.
    int counter;
  } steps[] = {{"2026-03-02", 1}, {"2026-03-02", 1}, {"2026-03-05", 2}, {"2026-03-06", 3}};
  for (const Step& s : steps) {
    OpenOn(s.day);
    EXPECT_EQ(PlayerPrefs::GetInt("conversionDay"), s.counter) << s.day;
    EXPECT_EQ(PlayerPrefs::GetString("lastDayOfEntry"), s.day);
  }
  EXPECT_FALSE(PlayerPrefs::HasKey("DayConversion"));
  EXPECT_TRUE(Logged("2026-03-05 последний день"));
  EXPECT_TRUE(Logged("2026-03-06 сегодняшний день"));

  OpenOn("2026-03-09");
  // The fourth counted day reaches 4, and that is when the mission itself is reported.
  EXPECT_EQ(PlayerPrefs::GetInt("conversionDay"), 4);
  EXPECT_EQ(PlayerPrefs::GetInt("DayConversion"), 1);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"Android_DayConversion"}));
}

TEST_F(MissionProgressTest, AClockMovedBackDoesNotCountButMovesTheLastDay) {
  PlayerPrefs::SetString("lastDayOfEntry", "2026-03-10");
  PlayerPrefs::SetInt("conversionDay", 2);
  OpenOn("2026-03-08");
  EXPECT_EQ(PlayerPrefs::GetInt("conversionDay"), 2);
  EXPECT_EQ(PlayerPrefs::GetString("lastDayOfEntry"), "2026-03-08");
  // This day is later than the moved-back 2026-03-08 but earlier than the original 2026-03-10. It
  // counts only because the stored day followed the clock back.
  OpenOn("2026-03-09");
  EXPECT_EQ(PlayerPrefs::GetInt("conversionDay"), 3);
}

TEST_F(MissionProgressTest, AnUnreadableStoredDayIsReplacedByTodayWithoutCounting) {
  // The first two are long date texts in Russian and English. The third has the ISO shape but
  // names a day that does not exist.
  for (const char* stored : {"среда, 4 марта 2026 г.", "Wednesday, March 4, 2026", "2026-02-30"}) {
    PlayerPrefs::SetString("lastDayOfEntry", stored);
    PlayerPrefs::SetInt("conversionDay", 1);
    OpenOn("2026-03-05");
    EXPECT_EQ(PlayerPrefs::GetString("lastDayOfEntry"), "2026-03-05") << stored;
    EXPECT_EQ(PlayerPrefs::GetInt("conversionDay"), 1) << stored;
  }
  OpenOn("2026-03-06");
  EXPECT_EQ(PlayerPrefs::GetInt("conversionDay"), 2) << "counting goes on from the replaced day";
}

TEST_F(MissionProgressTest, TheGameCheckerAdvancesByScoreFromTheStoredState) {
  // The four states are left empty because the checker depends on how many there are, not on their
  // titles or stars.
  MissionController::SetMissionListData(std::make_shared<MissionListData>(*MissionListData::FromJson(
      R"({"collectionData": [{"nameOfMission": "GameMission", "missionStates": [{}, {}, {}, {}]}]})", "games")));
  auto* checker = engine::GameObject::Create("Runner")->AddComponent<MissionGameChecker>();
  struct Case {
    int stored;
    int score;
    // From state 0 any finished run is enough, even with score 0. State 1 needs 10 and state 2
    // needs 15, with 9 and 14 testing the near misses. From state 3 no score helps, since the last
    // step belongs to NewRecord.
    int after;
  } cases[] = {{0, 0, 1}, {1, 9, 1}, {1, 10, 2}, {2, 14, 2}, {2, 15, 3}, {3, 100, 3}, {4, 100, 4}};
  for (const Case& c : cases) {
    PlayerPrefs::SetInt("GameMission", c.stored);
    checker->CheckScore(c.score);
    checker->CheckMissionComplete();
    EXPECT_EQ(PlayerPrefs::GetInt("GameMission"), c.after) << c.stored << " with " << c.score;
  }
  PlayerPrefs::SetInt("GameMission", 2);
  checker->NewRecord();
  EXPECT_EQ(PlayerPrefs::GetInt("GameMission"), 2) << "a record counts only after the third state";
  PlayerPrefs::SetInt("GameMission", 3);
  checker->NewRecord();
  EXPECT_EQ(PlayerPrefs::GetInt("GameMission"), 4);
}

TEST_F(MissionProgressTest, TotalsFollowEveryAdvanceUntilTheBinderIsDestroyed) {
  auto* object = engine::GameObject::Create("Totals");
  // The object stays inactive until the listeners are attached. Otherwise the totals sent on
  // enabling would be missed.
  object->SetActive(false);
  auto* info = object->AddComponent<FetchMissionInfo>();
  std::vector<float> progress;
  std::vector<std::string> stars, complete;
  info->FetchProgress.AddListener([&](float p) { progress.push_back(p); });
  info->FetchStars.AddListener([&](const std::string& s) { stars.push_back(s); });
  info->FetchCompleteMission.AddListener([&](const std::string& s) { complete.push_back(s); });
  object->SetActive(true);
  ASSERT_EQ(progress.size(), 1u);
  // Progress is sent with 0.01 added, so nothing complete gives 0.01 and all three missions give
  // 1.01.
  EXPECT_FLOAT_EQ(progress[0], 0.01f);
  EXPECT_EQ(stars.back(), "0");
  EXPECT_EQ(complete.back(), "Пройдено 0/3");

  MissionController::CompleteMission("DayConversion");
  EXPECT_EQ(stars.back(), "5");
  EXPECT_EQ(complete.back(), "Пройдено 1/3");
  // Writing PlayerPrefs directly sends no totals. The reports that follow cause a recount, which
  // picks this mission up as complete too.
  PlayerPrefs::SetInt("TaleScanning", 4);
  MissionController::CompleteMission("AvatarEdit");
  MissionController::CompleteMission("AvatarEdit");
  EXPECT_FLOAT_EQ(progress.back(), 1.01f);
  EXPECT_EQ(complete.back(), "Пройдено 3/3");

  const size_t calls = progress.size();
  engine::Object::Destroy(object);
  tw.Step();
  // Resetting the mission to 0 makes the next report a real advance, one that a live binder would
  // have been told about.
  PlayerPrefs::SetInt("TaleScanning", 0);
  MissionController::CompleteMission("TaleScanning");
  EXPECT_EQ(progress.size(), calls) << "a destroyed binder is never called";
}

TEST_F(MissionProgressTest, TheAllCompleteCheckFiresOneOfItsEventsOnEveryEnable) {
  auto* object = engine::GameObject::Create("All");
  object->SetActive(false);
  auto* check = object->AddComponent<GetMissionCompleteProgress>();
  std::vector<std::string> fired;
  check->OnAllMissionComoplete.AddListener([&] { fired.push_back("all"); });
  check->NoAllMIssionComoplete.AddListener([&] { fired.push_back("not all"); });
  object->SetActive(true);
  // These writes happen while the component is enabled and fire nothing. The check runs again only
  // when the object is switched off and on.
  PlayerPrefs::SetInt("TaleScanning", 4);
  PlayerPrefs::SetInt("AvatarEdit", 2);
  PlayerPrefs::SetInt("DayConversion", 1);
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_EQ(fired, (std::vector<std::string>{"not all", "all"}));
}

TEST_F(MissionProgressTest, TheWaitingTaleCheckRunsOnlyOnceNoTargetIsActive) {
  auto* a = engine::GameObject::Create("A");
  auto* b = engine::GameObject::Create("B");
  auto* wait = engine::GameObject::Create("Wait")->AddComponent<UpdateMissionWithWait>();
  // Handles are used so that a target may be destroyed while the component still lists it.
  wait->targets = {engine::Handle<engine::GameObject>(a), engine::Handle<engine::GameObject>(b)};
  int checks = 0;
  wait->checkTaleProgress.AddListener([&] { ++checks; });
  wait->CheckEnabled();
  // One inactive target is not enough, because B is still active and the check has to wait.
  a->SetActive(false);
  wait->CheckEnabled();
  EXPECT_EQ(checks, 0);
  engine::Object::Destroy(b);
  tw.Step();
  wait->CheckEnabled();
  EXPECT_EQ(checks, 1) << "a destroyed target is not active";
}

}  // namespace
