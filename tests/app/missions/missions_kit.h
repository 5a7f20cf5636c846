#pragma once
// A world with the headless analytics, the two mission popups in the popup database and a
// record of every popup shown, for the mission tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/resources.h"
#include "platform/push_analytics.h"
#include "platform/ui_views.h"
#include "runtime/devices/recording_analytics.h"
#include "tests/support/world/test_world.h"

namespace missionstest {

// Three missions: "TaleScanning" of four states, "AvatarEdit" of two, "DayConversion" of one.
inline constexpr const char* kList = R"({"collectionData": [
  {"nameOfMission": "TaleScanning", "ruNameOfMission": "Сказочник", "goToMissionEvent": "Open_AR",
   "missionStates": [{"nameOfMission": "Первая глава", "missionDescription": "Открой главу", "stars": 1},
                     {"nameOfMission": "Три главы", "missionDescription": "Открой три главы", "stars": 2},
                     {"nameOfMission": "Пять глав", "missionDescription": "Открой пять глав", "stars": 3},
                     {"nameOfMission": "Десять глав", "missionDescription": "Открой десять глав", "stars": 4}]},
  {"nameOfMission": "AvatarEdit", "ruNameOfMission": "Стилист",
   "missionStates": [{"nameOfMission": "Новый образ", "missionDescription": "Смени аватар", "stars": 1},
                     {"nameOfMission": "Ещё образ", "missionDescription": "Смени аватар ещё раз", "stars": 2}]},
  {"nameOfMission": "DayConversion", "ruNameOfMission": "Постоянство",
   "missionStates": [{"nameOfMission": "Четыре дня", "missionDescription": "Заходи четыре дня", "stars": 5}]}
]})";

class MissionsFixture : public ::testing::Test {
 protected:
  MissionsFixture() {
    tw.LoadEmptyScene("Missions");
    analytics::Analytics::Set(&recorder);
    ui::PopupDatabase::LoadJson(R"({"popups": [
      {"name": "MissionWin", "labels": ["Задание выполнено!"], "buttons": [{"name": "OK", "text": "Ура!"}]},
      {"name": "AllMissionWinPopup", "labels": ["Все задания выполнены!"], "buttons": [{"name": "OK", "text": "Ура!"}]}
    ]})");
    _popups = ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      if (n.kind != ui::kShow) return;
      shown.push_back(n.name);
      shownTexts.push_back(n.texts.empty() ? std::string() : n.texts[0]);
    });
    _log = engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
  }
  ~MissionsFixture() override {
    ui::Popups::Notifications().Unsubscribe(_popups);
    engine::Debug::RemoveListener(_log);
  }

  // The list as the packaged asset the controller reads on first use.
  static void PackageList(const std::string& text = kList) { engine::Resources::RegisterText("MissionListData", text); }

  std::vector<std::string> EventNames() const {
    std::vector<std::string> out;
    for (auto& e : recorder.events()) out.push_back(e.name);
    return out;
  }

  // Shows every queued popup in turn and closes it, so that the record lists each one.
  void DrainPopups() {
    for (int i = 0; i < 20; ++i) {
      tw.Step(30);
      ui::UIPopup* current = ui::PopupQueue::current();
      if (!current) return;
      current->Hide();
    }
  }

  bool Logged(const std::string& text) const {
    for (auto& l : log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  testkit::TestWorld tw{1.0 / 60.0};
  runtime::RecordingAnalytics recorder;
  std::vector<std::string> shown;
  std::vector<std::string> shownTexts;  // the first label of each
  std::vector<std::string> log;

 private:
  int _popups = 0;
  int _log = 0;
};

}  // namespace missionstest
