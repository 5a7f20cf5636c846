/*
 * Turns the JSON text of a mission list into MissionListData. Load fetches the text and FromJson
 * parses it into plain records, then moves their strings across and swaps each picture path for a
 * loaded sprite. Bad JSON loses the whole list, while a missing picture only leaves that sprite
 * null. A new field has to be added to the record, its JsonMembers table and the copying in
 * FromJson.
 */
#include "app/missions/mission_data.h"

#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/json.h"

namespace {

// The file's form of a record: pictures by content path.
struct MissionStateRecord {
  std::string nameOfMission;
  std::string missionDescription;
  int stars = 0;
};

struct MissionDataRecord {
  std::string nameOfMission;
  std::string ruNameOfMission;
  std::string missionPreviewSprite;
  std::string missionPreviewBlockSprite;
  std::vector<MissionStateRecord> missionStates;
  std::string goToMissionEvent;
};

struct MissionListRecord {
  std::vector<MissionDataRecord> collectionData;
};

// The unnamed argument only carries the type, so one overload per record describes its JSON keys.
constexpr auto JsonMembers(json::For<MissionStateRecord>) {
  using R = MissionStateRecord;
  return std::tuple{json::Member("nameOfMission", &R::nameOfMission),
                    json::Member("missionDescription", &R::missionDescription), json::Member("stars", &R::stars)};
}

constexpr auto JsonMembers(json::For<MissionDataRecord>) {
  using R = MissionDataRecord;
  // The name is required because progress is stored under it.
  return std::tuple{json::Member("nameOfMission", &R::nameOfMission, json::Required),
                    json::Member("ruNameOfMission", &R::ruNameOfMission),
                    json::Member("missionPreviewSprite", &R::missionPreviewSprite),
                    json::Member("missionPreviewBlockSprite", &R::missionPreviewBlockSprite),
                    json::Member("missionStates", &R::missionStates),
                    json::Member("goToMissionEvent", &R::goToMissionEvent)};
}

constexpr auto JsonMembers(json::For<MissionListRecord>) {
  return std::tuple{json::Member("collectionData", &MissionListRecord::collectionData, json::Required)};
}

engine::SpritePtr Picture(const std::string& path, const std::string& assetName) {
  // No path means no picture was asked for, so nothing is logged; a path that fails to load is
  // logged and gives the same null.
  if (path.empty()) return nullptr;
  engine::SpritePtr sprite = engine::Resources::LoadSprite(path);
  if (!sprite) engine::Debug::LogError(assetName + ": no picture " + path);
  return sprite;
}

}  // namespace

std::optional<MissionListData> MissionListData::FromJson(const std::string& text, const std::string& assetName) {
  json::Result<MissionListRecord> read = json::Deserialize<MissionListRecord>(text);
  if (!read) {
    engine::Debug::LogError(assetName + ": " + read.Error());
    return std::nullopt;
  }
  MissionListData list;
  for (MissionDataRecord& r : read->collectionData) {
    MissionData d;
    d.nameOfMission = std::move(r.nameOfMission);
    d.ruNameOfMission = std::move(r.ruNameOfMission);
    d.missionPreviewSprite = Picture(r.missionPreviewSprite, assetName);
    d.missionPreviewBlockSprite = Picture(r.missionPreviewBlockSprite, assetName);
    // File order becomes state order, and stored progress counts along it: a stored 1 means the
    // first state is done and the second is in play. Reordering states in the asset changes what
    // saved numbers mean.
    for (MissionStateRecord& s : r.missionStates)
      d.missionStates.push_back({std::move(s.nameOfMission), std::move(s.missionDescription), s.stars});
    d.goToMissionEvent = std::move(r.goToMissionEvent);
    list.collectionData.push_back(std::move(d));
  }
  return list;
}

std::optional<MissionListData> MissionListData::Load(const std::string& assetName) {
  std::optional<std::string> text = engine::Resources::LoadText(assetName);
  if (!text) {
    engine::Debug::LogError("No mission list " + assetName);
    return std::nullopt;
  }
  return FromJson(*text, assetName);
}
