/*
 * Compares today's date with the stored one, advances a counter in PlayerPrefs and completes the
 * mission when the counter reaches its target. The date and the counter outlive the component, so
 * the count carries on between runs.
 */
#include "app/missions/day_conversion_controller.h"

#include "app/missions/mission_controller.h"
#include "platform/engine/calendar.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"

using engine::PlayerPrefs;

void DayConversionController::CheckConversion() {
  const engine::Date today = engine::Calendar::Today();
  const std::string stored = PlayerPrefs::GetString(LastDayKey, "");
  // The first day is only recorded and not counted.
  if (stored.empty()) {
    PlayerPrefs::SetString(LastDayKey, today.ToString());
    return;
  }
  engine::Debug::Log(stored + " последний день");
  engine::Debug::Log(today.ToString() + " сегодняшний день");
  const std::optional<engine::Date> last = engine::Date::Parse(stored);
  if (!last) {
    // An older build stored the device's long date text; start counting again from today.
    engine::Debug::LogWarning("Unreadable last day of entry '" + stored + "', replaced by today");
    PlayerPrefs::SetString(LastDayKey, today.ToString());
    return;
  }
  const int days = today.DaysSince(*last);
  if (days == 0) return;
  // A gap of 3 days still adds 1. If the clock was set back, days is negative and only the stored
  // date moves.
  if (days > 0) PlayerPrefs::SetInt(CounterKey, PlayerPrefs::GetInt(CounterKey, 0) + 1);
  PlayerPrefs::SetString(LastDayKey, today.ToString());
  // The test is for equality, so a counter already past 4 does not complete the mission again.
  if (PlayerPrefs::GetInt(CounterKey, 0) == DaysToComplete) MissionController::CompleteMission(MissionKey);
}

namespace {

const engine::ComponentType& kDayConversionController =
    engine::RegisterComponent<DayConversionController>("DayConversionController")
        .Field("checkOnStart", &DayConversionController::checkOnStart)
        .Operation("CheckConversion", &DayConversionController::CheckConversion);

}  // namespace
