#pragma once
// The runner game's part of "GameMission": the first game, scores of 10 and 15, a new record.
#include "platform/engine/component.h"

class MissionGameChecker : public engine::Component {
 public:
  static constexpr const char* MissionKey = "GameMission";

  void CheckScore(int score) { _score = score; }
  void CheckMissionComplete();
  void NewRecord();

 private:
  int _score = 0;
};
