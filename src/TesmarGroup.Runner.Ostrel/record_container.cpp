/*
 * Compares a score with the stored record, stores it when higher, and tells listeners the outcome.
 */
#include "TesmarGroup.Runner.Ostrel/record_container.h"

#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"

int RecordContainer::GetRecord() {
  const int record = engine::PlayerPrefs::GetInt(recordKey, 0);
  recordCallback.Invoke(record);
  return record;
}

void RecordContainer::TrySaveNewRecord(int score) {
  const int record = engine::PlayerPrefs::GetInt(recordKey, 0);
  engine::Debug::Log(std::to_string(record) + " последний рекорд");
  engine::Debug::Log(std::to_string(score) + " текущий счет");
  // A tie is no new record: 50 against 50 raises onLessRecord with 50. A missing key reads as 0,
  // so a first score of 0 is not stored.
  if (record < score) {
    engine::PlayerPrefs::SetInt(recordKey, score);
    onNewRecord.Invoke(score);
  } else {
    onLessRecord.Invoke(record);
  }
  recordCallback.Invoke(engine::PlayerPrefs::GetInt(recordKey, 0));
}
