#pragma once
// The design-time mission list: each mission is a ladder of states that earn stars. The list is
// a data asset of the packaged resources; progress lives in the stored settings.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/ui_controls.h"

struct MissionState {
  std::string nameOfMission;  // the state's title
  std::string missionDescription;
  int stars = 0;
};

struct MissionData {
  std::string nameOfMission;  // stored-settings key, analytics name and producer key
  std::string ruNameOfMission;
  engine::SpritePtr missionPreviewSprite;
  engine::SpritePtr missionPreviewBlockSprite;
  std::vector<MissionState> missionStates;
  std::string goToMissionEvent;

  int stateCount() const { return static_cast<int>(missionStates.size()); }
};

struct MissionListData {
  std::vector<MissionData> collectionData;

  // Reads the text asset `assetName`; pictures are packaged sprites by content path (a path
  // with no picture is logged and left empty). None, logged, when the asset is absent or unreadable.
  static std::optional<MissionListData> Load(const std::string& assetName);
  static std::optional<MissionListData> FromJson(const std::string& text, const std::string& assetName);
};

using MissionListPtr = std::shared_ptr<const MissionListData>;
