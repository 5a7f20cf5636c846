/*
 * Checks how mission progress advances in PlayerPrefs and what follows from an advance: a win
 * popup, an analytics event, the MissionComplete signal and the totals. A report without a state
 * moves a mission one step on, while a report with a state counts if it is exactly the next one.
 * The tests install a mission list, send reports, drain the popup queue and then compare the
 * stored numbers with the recorded popups and events. Draining comes first because several reports
 * can queue popups before one is shown. The shared fixture supplies the list, the recorders and
 * the log.
 */
#include "app/missions/mission_controller.h"

#include <gtest/gtest.h>

#include "app/missions/mission_additional_info.h"
#include "platform/engine/game_object.h"
#include "tests/app/missions/missions_kit.h"

using engine::PlayerPrefs;

namespace {

class MissionControllerTest : public missionstest::MissionsFixture {};

// The tale collection's rule: N available tales report states 1..4 in this order.
void ReportTales(int n) {
  // Each threshold passed sends its own report, lowest state first. Five tales send states 1, 2
  // and 3. The ascending order matters because a report is accepted only as the successor of the
  // stored state, so sending 3 first on a fresh device would be dropped.
  if (n > 0) MissionController::CompleteMission("TaleScanning", 1);
  if (n >= 3) MissionController::CompleteMission("TaleScanning", 2);
  if (n >= 5) MissionController::CompleteMission("TaleScanning", 3);
  if (n >= 10) MissionController::CompleteMission("TaleScanning", 4);
}

TEST_F(MissionControllerTest, AReportBeforeAnyMissionViewCountsFromThePackagedList) {
  PackageList();
  int fired = 0;
  MissionController::MissionComplete.Subscribe([&] { ++fired; });

  MissionController::CompleteMission("AvatarEdit");
  DrainPopups();

  EXPECT_EQ(PlayerPrefs::GetInt("AvatarEdit"), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"MissionWin"}));
  // AvatarEdit has two states, so its first advance is not its last and the event carries the
  // state number.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"Android_AvatarEdit 1"}));
  EXPECT_EQ(fired, 1);
  ASSERT_TRUE(*MissionAdditionalInfo::data);
  EXPECT_EQ((*MissionAdditionalInfo::data)->nameOfMission, "AvatarEdit");
}

TEST_F(MissionControllerTest, FiveTalesOnAFreshDeviceAdvanceThreeStatesInOneSequence) {
  PackageList();
  ReportTales(5);
  DrainPopups();
  EXPECT_EQ(PlayerPrefs::GetInt("TaleScanning"), 3);
  EXPECT_EQ(shown, (std::vector<std::string>(3, "MissionWin")));
  EXPECT_EQ(EventNames(),
            (std::vector<std::string>{"Android_TaleScanning 1", "Android_TaleScanning 2", "Android_TaleScanning 3"}));

  // With 3 stored, reports 1, 2 and 3 are not the next state, which would be 4. Ten tales then
  // repeat those three and add 4, which is accepted.
  ReportTales(5);  // the same count again changes nothing
  ReportTales(10);
  DrainPopups();
  EXPECT_EQ(PlayerPrefs::GetInt("TaleScanning"), 4);
  EXPECT_EQ(EventNames().back(), "Android_TaleScanning") << "the last state reports the name alone";
}

// All three reports are stored before the queue is drained, so the stored state is already 3 when
// the first popup opens. A popup that read the stored state on opening would name the third
// chapter title three times.
TEST_F(MissionControllerTest, EachQueuedWinPopupNamesTheStateItWasShownFor) {
  PackageList();
  // The win popup as content makes it: its own UIPopup over a title its MissionAdditionalInfo fills.
  engine::Resources::Register("Popups/MissionWin", [](engine::GameObject& root) {
    auto* title = engine::GameObject::Create("Title", &root)->AddComponent<engine::Text>();
    root.AddComponent<ui::UIPopup>()->labels.emplace_back(title);
    auto* info = root.AddComponent<MissionAdditionalInfo>();
    info->missionWin = true;
    info->missionName = engine::Handle<engine::Text>(title);
  });
  // The JSON ties the popup name that the controller asks for to the template registered above.
  ui::PopupDatabase::LoadJson(R"({"popups": [{"name": "MissionWin", "template": "Popups/MissionWin"}]})");
  ReportTales(5);
  DrainPopups();
  EXPECT_EQ(shownTexts, (std::vector<std::string>{"Миссия «Первая глава» выполнена!", "Миссия «Три главы» выполнена!",
                                                  "Миссия «Пять глав» выполнена!"}));
}

TEST_F(MissionControllerTest, TwoArgumentReportsThatAreNotTheNextStateChangeNothing) {
  PackageList();
  // In order, the cases are a skipped state, state zero, a repeat, a step back and a negative
  // state. Writing the stored value first keeps each case independent of the one before.
  struct Case {
    int stored;
    int state;
  } cases[] = {{0, 2}, {0, 0}, {1, 1}, {2, 1}, {0, -1}};
  for (const Case& c : cases) {
    PlayerPrefs::SetInt("TaleScanning", c.stored);
    MissionController::CompleteMission("TaleScanning", c.state);
    EXPECT_EQ(PlayerPrefs::GetInt("TaleScanning"), c.stored) << c.stored << " -> " << c.state;
  }
  DrainPopups();
  EXPECT_TRUE(shown.empty());
  // The popup and event checks come after the loop, so they cover all the cases at once.
  EXPECT_TRUE(recorder.events().empty());
}

TEST_F(MissionControllerTest, AFinishedMissionStaysAtItsLengthWithALogLine) {
  PackageList();
  PlayerPrefs::SetInt("AvatarEdit", 2);
  MissionController::CompleteMission("AvatarEdit");
  // Asking for state 3 with 2 stored passes the next-state rule, so it is the length check that
  // has to stop it.
  MissionController::CompleteMission("AvatarEdit", 3);  // the next state, but past the length
  DrainPopups();
  EXPECT_EQ(PlayerPrefs::GetInt("AvatarEdit"), 2);
  EXPECT_TRUE(Logged("Mission already complete"));
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(recorder.events().empty());
}

TEST_F(MissionControllerTest, UnknownKeysAndAMissingListAreIgnored) {
  MissionController::CompleteMission("AvatarEdit");  // no packaged list at all
  EXPECT_FALSE(PlayerPrefs::HasKey("AvatarEdit"));
  EXPECT_TRUE(Logged("No mission list MissionListData"));
  EXPECT_EQ(MissionController::GetMissionProgress(), 0.0f);

  // A list installed after the failed lookup is used from here on, so the ignored reports below
  // fail on their keys and not on a lacking list.
  MissionController::SetMissionListData(
      std::make_shared<MissionListData>(*MissionListData::FromJson(missionstest::kList, "test")));
  MissionController::CompleteMission("avataredit");  // keys compare exactly
  MissionController::CompleteMission("Nothing", 1);
  DrainPopups();
  EXPECT_FALSE(PlayerPrefs::HasKey("avataredit"));
  EXPECT_FALSE(PlayerPrefs::HasKey("Nothing"));
  EXPECT_TRUE(shown.empty());
}

TEST_F(MissionControllerTest, TheLastStateOfTheLastMissionAlsoShowsTheAllWonPopup) {
  PackageList();
  PlayerPrefs::SetInt("TaleScanning", 4);
  PlayerPrefs::SetInt("AvatarEdit", 2);
  // DayConversion has a single state, so this one report finishes both the mission and the list.
  // Its event therefore carries the name alone.
  MissionController::CompleteMission("DayConversion");
  DrainPopups();
  EXPECT_EQ(shown, (std::vector<std::string>{"MissionWin", "AllMissionWinPopup"}));
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"Android_DayConversion"}));
  EXPECT_EQ(MissionController::GetMissionProgress(), 1.0f);
}

TEST_F(MissionControllerTest, TotalsCountOnlyCompletedStatesAndMissions) {
  PackageList();
  EXPECT_EQ(MissionController::GetCountOfMission(), 3);
  EXPECT_EQ(MissionController::GetCountCompleteMission(), 0);
  EXPECT_EQ(MissionController::GetCountStars(), 0);

  PlayerPrefs::SetInt("TaleScanning", 2);  // states worth 1 and 2
  PlayerPrefs::SetInt("AvatarEdit", 2);    // complete: 1 + 2
  // The sum is 1 + 2 from TaleScanning and 1 + 2 from AvatarEdit. DayConversion is untouched and
  // adds nothing.
  EXPECT_EQ(MissionController::GetCountStars(), 6);
  EXPECT_EQ(MissionController::GetCountCompleteMission(), 1);
  EXPECT_FLOAT_EQ(MissionController::GetMissionProgress(), 1.0f / 3.0f);

  PlayerPrefs::SetInt("TaleScanning", 99);  // a value past the length counts as no more states
  // All four TaleScanning states give 10 stars and AvatarEdit still gives 3. Summing must stop at
  // the mission's length instead of indexing up to 99.
  EXPECT_EQ(MissionController::GetCountStars(), 13);
}

// With no missions, the share of completed ones would be 0 / 0, so progress is defined as 0. Zero
// complete out of zero must not pass for all won either.
TEST_F(MissionControllerTest, AnEmptyListHasNoProgressAndNeverShowsTheAllWonPopup) {
  PackageList(R"({"collectionData": []})");
  EXPECT_EQ(MissionController::GetCountOfMission(), 0);
  EXPECT_EQ(MissionController::GetMissionProgress(), 0.0f);
  MissionController::CompleteMission("AvatarEdit");
  DrainPopups();
  EXPECT_TRUE(shown.empty());
}

TEST_F(MissionControllerTest, AnUnreadableListIsLoggedOnceAndIgnored) {
  // The record has no nameOfMission, the key under which progress is stored, and that makes the
  // whole list unusable.
  PackageList(R"({"collectionData": [{"ruNameOfMission": "без ключа"}]})");
  MissionController::CompleteMission("AvatarEdit");
  MissionController::CompleteMission("AvatarEdit");
  EXPECT_EQ(MissionController::GetCountOfMission(), 0);
  EXPECT_FALSE(PlayerPrefs::HasKey("AvatarEdit"));
  int lines = 0;
  for (auto& l : log) lines += l.find("MissionListData") != std::string::npos;
  // Two reports and one count request all need the list, yet the failure is logged once, so a
  // failed load is not reported anew on every use.
  EXPECT_EQ(lines, 1);
}

TEST_F(MissionControllerTest, AViewsOwnListReplacesThePackagedOne) {
  PackageList();
  EXPECT_EQ(MissionController::GetCountOfMission(), 3);
  MissionController::SetMissionListData(std::make_shared<MissionListData>(*MissionListData::FromJson(
      R"({"collectionData": [{"nameOfMission": "ShareAR", "missionStates": [{"stars": 2}]}]})", "other")));
  EXPECT_EQ(MissionController::GetCountOfMission(), 1);
  // AvatarEdit is in the packaged list but not in the new one, so this report shows that the lists
  // are swapped and not merged.
  MissionController::CompleteMission("AvatarEdit");
  EXPECT_FALSE(PlayerPrefs::HasKey("AvatarEdit"));
  MissionController::CompleteMission("ShareAR");
  EXPECT_EQ(PlayerPrefs::GetInt("ShareAR"), 1);
}

}  // namespace
