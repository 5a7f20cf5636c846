// The packaged mission list: every key a producer reports is a mission of it, with its pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/missions/mission_controller.h"
#include "runtime/content/content_loader.h"
#include "tests/support/world/test_world.h"

namespace {

TEST(MissionListAsset, ThePackagedListHoldsEveryProducerKeyWithRealPictures) {
  testkit::TestWorld tw;
  // The list and its pictures as the packaged folder holds them, without the scenes of other modules.
  const std::filesystem::path source = COMPANION_SOURCE_DIR "/content", folder = tw.dataDir() / "content";
  for (const char* part : {"missions", "sprites/missions"}) {
    std::filesystem::create_directories(folder / part);
    std::filesystem::copy(source / part, folder / part, std::filesystem::copy_options::recursive);
  }
  json::Status loaded = runtime::LoadPackagedContent(folder.string());
  ASSERT_TRUE(loaded) << loaded.Error();
  MissionListPtr list = MissionController::missionListData();
  ASSERT_TRUE(list);

  std::set<std::string> keys;
  for (const MissionData& m : list->collectionData) {
    EXPECT_TRUE(keys.insert(m.nameOfMission).second) << m.nameOfMission << " twice";
    EXPECT_FALSE(m.ruNameOfMission.empty()) << m.nameOfMission;
    EXPECT_GT(m.stateCount(), 0) << m.nameOfMission;
    for (const engine::SpritePtr& sprite : {m.missionPreviewSprite, m.missionPreviewBlockSprite}) {
      ASSERT_TRUE(sprite) << m.nameOfMission;
      EXPECT_GT(sprite->rect.width, 0) << sprite->name;
    }
  }
  for (const char* key :
       {"TaleListen", "TaleScanning", "ToyCollecion", "GameMission", "ShareAR", "AvatarEdit", "DayConversion"})
    EXPECT_TRUE(keys.count(key)) << key;
  // The producers' rules need at least these many states.
  EXPECT_GE(MissionController::FindMission("TaleScanning")->stateCount(), 4);
  EXPECT_GE(MissionController::FindMission("ToyCollecion")->stateCount(), 4);
  EXPECT_GE(MissionController::FindMission("GameMission")->stateCount(), 4);
  EXPECT_GE(MissionController::FindMission("TaleListen")->stateCount(), 3);
}

}  // namespace
