#pragma once
// The best score of a game on this device, stored under `recordKey` (the game's code followed
// by "Record", so that the game list shows it).
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"

class RecordContainer : public engine::Component {
 public:
  std::string recordKey = "default_game_record";
  engine::UnityEvent<int> recordCallback;
  engine::UnityEvent<int> onLessRecord;
  engine::UnityEvent<int> onNewRecord;

  int GetRecord();
  void GetRecordCallback() { GetRecord(); }
  void TrySaveNewRecord(int score);
};
