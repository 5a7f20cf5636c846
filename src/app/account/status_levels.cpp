/*
 * Holds the status table, filled from the built-in text on construction, and moves it to and from
 * the player preferences as JSON. Reading goes through loose rows that keep each column as a raw
 * JSON value, then turns the values into text. Writing puts those texts out as strings, so a saved
 * table has quoted numbers, and the loose rows are what lets it be read back.
 */
#include "app/account/status_levels.h"

#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"

namespace TesmarGroup::Network {

namespace {

// The table as read: numbers or texts for the numeric columns.
struct StatusRow {
  nlohmann::json id, name, start, toNext;
};
struct StatusTable {
  std::vector<StatusRow> StatusLevelsList;
};

constexpr auto JsonMembers(json::For<StatusRow>) {
  return std::tuple{json::Member("id", &StatusRow::id), json::Member("name", &StatusRow::name),
                    json::Member("start", &StatusRow::start), json::Member("toNext", &StatusRow::toNext)};
}
constexpr auto JsonMembers(json::For<StatusTable>) {
  return std::tuple{json::Member("StatusLevelsList", &StatusTable::StatusLevelsList)};
}

// Gives the number 100 and the string "100" the same text. Strings are returned directly because
// dump would wrap them in quotes; null becomes empty text.
std::string AsText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

}  // namespace

// A pointer to a literal is set before any dynamic initialiser runs, so a StatusLevels constructed
// during start-up can already parse it.
const char* const StatusLevels::BuiltInJson = R"({"StatusLevelsList":[
{"id":1,"name":"Начальный статус","start":100,"toNext":1000},
{"id":2,"name":"Бронзовый статус","start":1000,"toNext":2000},
{"id":3,"name":"Серебрянный статус","start":3000,"toNext":3000},
{"id":4,"name":"Золотой статус","start":6000,"toNext":999999999}]})";

StatusLevels::StatusLevels() { Parse(BuiltInJson); }

bool StatusLevels::Parse(const std::string& jsonText) {
  json::Result<StatusTable> table = json::Deserialize<StatusTable>(jsonText);
  if (!table) return false;
  std::vector<AccountStatusInfo> list;
  for (const StatusRow& row : table->StatusLevelsList)
    list.push_back(AccountStatusInfo{AsText(row.id), AsText(row.name), AsText(row.start), AsText(row.toNext)});
  // Replaces the whole list, so rows loaded from the preferences never mix with the built-in ones
  // the constructor put there.
  StatusLevelsList = std::move(list);
  return true;
}

// The keys written here must stay equal to those in the JsonMembers functions above, or a saved
// table would not load again.
std::string StatusLevels::ToJson() const {
  nlohmann::json rows = nlohmann::json::array();
  for (const AccountStatusInfo& info : StatusLevelsList)
    rows.push_back({{"id", info.ID}, {"name", info.Name}, {"start", info.Start}, {"toNext", info.ToNext}});
  return nlohmann::json{{"StatusLevelsList", rows}}.dump();
}

void StatusLevels::SaveInformation() const { engine::PlayerPrefs::SetString(Key, ToJson()); }

std::unique_ptr<StatusLevels> StatusLevels::GetStatusLevelsFromCache() {
  if (!engine::PlayerPrefs::HasKey(Key)) return nullptr;
  auto levels = std::make_unique<StatusLevels>();
  if (!levels->Parse(engine::PlayerPrefs::GetString(Key))) {
    engine::Debug::LogError("Stored status levels unreadable");
    return nullptr;
  }
  return levels;
}

void StatusLevels::DeleteInformation() { engine::PlayerPrefs::DeleteKey(Key); }

}  // namespace TesmarGroup::Network
