// The avatar choice: the grid, the profile picture that follows it, saving and cancelling.
#include <gtest/gtest.h>

#include "app/missions/mission_controller.h"
#include "app/profile/avatar_collection.h"
#include "app/profile/avatar_controller.h"
#include "app/profile/fetch_avatar.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/resources.h"
#include "platform/push_analytics.h"
#include "runtime/devices/recording_analytics.h"
#include "tests/support/world/test_world.h"

using engine::PlayerPrefs;

namespace {

// Valid ids run from 0 to 3, so kAvatars itself serves below as the first id past the end.
constexpr int kAvatars = 4;

class AvatarTest : public ::testing::Test {
 protected:
  // The scene, the sprites and both JSON texts are in place before Build enables any component;
  // each test calls Build itself, so it can store preferences first.
  AvatarTest() {
    tw.LoadEmptyScene("Profile");
    analytics::Analytics::Set(&recorder);
    // Both JSON arrays grow in one pass, with the separator put before each entry except the
    // first: at i = 1 the enabled list already holds "a0_chosen.png" and gains a comma, a space
    // and "a1_chosen.png".
    std::string enable, disable;
    for (int i = 0; i < kAvatars; ++i) {
      for (const char* look : {"chosen", "normal"}) {
        const std::string path = "a" + std::to_string(i) + "_" + look + ".png";
        engine::Resources::RegisterSprite(path, engine::MakeSprite(path, 8, 8));
        (std::string(look) == "chosen" ? enable : disable) += (i ? ", \"" : "\"") + path + "\"";
      }
    }
    engine::Resources::RegisterText(
        "AvatarCollection", R"({"imageEnableData": [)" + enable + R"(], "imageDisableData": [)" + disable + "]}");
    // The mission's name is also the key under which the save test reads its progress, and its
    // three states are more than the two saves made there.
    MissionController::SetMissionListData(std::make_shared<MissionListData>(*MissionListData::FromJson(
        R"({"collectionData": [{"nameOfMission": "AvatarEdit", "missionStates": [{}, {}, {}]}]})", "missions")));
  }

  // The grid of avatars and the profile picture, enabled together as the views would be.
  void Build() {
    // Both objects stay inactive while their references are assigned, so neither component wakes
    // with null fields. The grid is activated before the picture.
    auto* grid = engine::GameObject::Create("Grid");
    grid->SetActive(false);
    controller = grid->AddComponent<AvatarController>();
    for (int i = 0; i < kAvatars; ++i) {
      auto* cell = engine::GameObject::Create("Avatar" + std::to_string(i), grid);
      auto* element = cell->AddComponent<AvatarElement>();
      element->id = i;
      element->avatarImg = engine::Handle<engine::Image>(cell->AddComponent<engine::Image>());
      element->avatarController = engine::Handle<AvatarController>(controller);
      controller->avatarPrefabs.emplace_back(element);
    }
    auto* profile = engine::GameObject::Create("Picture");
    profile->SetActive(false);
    picture = profile->AddComponent<FetchAvatar>();
    picture->imgAvatar = engine::Handle<engine::Image>(profile->AddComponent<engine::Image>());
    grid->SetActive(true);
    profile->SetActive(true);
  }

  // Indexes by position, which equals the element's id because Build adds the cells in id order.
  // Build must have run, since controller is null until then.
  std::string Look(int id) const { return controller->avatarPrefabs[id]->avatarImg->sprite->name; }
  std::string Picture() const { return picture->imgAvatar->sprite->name; }

  testkit::TestWorld tw;
  runtime::RecordingAnalytics recorder;
  AvatarController* controller = nullptr;
  FetchAvatar* picture = nullptr;
};

TEST_F(AvatarTest, AChoiceShowsAtOnceCancelRestoresTheStoredOneAndEachSaveAdvancesTheMission) {
  Build();
  EXPECT_EQ(*AvatarController::currentAvatar, 1) << "the default without a stored choice";
  EXPECT_EQ(Look(1), "a1_chosen.png");
  EXPECT_EQ(Look(0), "a0_normal.png");
  EXPECT_EQ(Picture(), "a1_normal.png");

  controller->avatarPrefabs[3]->ChooseAvatar();
  EXPECT_EQ(Picture(), "a3_normal.png") << "the picture follows before anything is saved";
  EXPECT_EQ(Look(3), "a3_chosen.png");
  EXPECT_EQ(Look(1), "a1_normal.png");
  EXPECT_FALSE(PlayerPrefs::HasKey("AvatarKey"));

  // ResetState returns to the stored choice; none is stored yet, so the result is the default 1
  // and not the 3 just chosen.
  controller->ResetState();
  EXPECT_EQ(Picture(), "a1_normal.png");
  EXPECT_EQ(Look(3), "a3_normal.png");
  EXPECT_EQ(Look(1), "a1_chosen.png");

  controller->avatarPrefabs[2]->ChooseAvatar();
  controller->SaveAvatar();
  // Saving the same avatar again still counts: the stored id stays 2, while the mission value
  // reaches 2 and a second event is sent.
  controller->SaveAvatar();
  EXPECT_EQ(PlayerPrefs::GetInt("AvatarKey"), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("AvatarEdit"), 2);
  ASSERT_EQ(recorder.events().size(), 2u);
  EXPECT_EQ(recorder.events()[1].name, "Android_AvatarEdit 2");
}

// Only ids 0 to 3 exist, so a stored 9 falls back to 1; it is not clamped to the last id.
TEST_F(AvatarTest, AStoredAvatarBeyondTheListsShowsTheDefault) {
  PlayerPrefs::SetInt("AvatarKey", 9);
  Build();
  EXPECT_EQ(*AvatarController::currentAvatar, 1);
  EXPECT_EQ(Look(1), "a1_chosen.png");
  EXPECT_EQ(Picture(), "a1_normal.png");

  AvatarController::currentAvatar = -3;  // set from elsewhere: the picture still shows the default
  picture->AvatarUpdate();
  EXPECT_EQ(Picture(), "a1_normal.png");
  // The id 4 is one past the end. The odd -3 left from the step above shows that a refused id
  // changes nothing, not even back to the default.
  controller->UpdateCurrentAvatar(kAvatars);
  EXPECT_EQ(*AvatarController::currentAvatar, -3) << "an id the grid does not have is refused";
}

TEST_F(AvatarTest, ThePictureSubscribesOncePerEnableAndNotAfterItWent) {
  Build();
  // Taken with the picture already subscribed. If disabling left a subscription behind, three off
  // and on cycles would end at base + 3.
  const int base = AvatarController::updateAvatar->subscriberCount();
  for (int i = 0; i < 3; ++i) {
    picture->gameObject()->SetActive(false);
    picture->gameObject()->SetActive(true);
  }
  EXPECT_EQ(AvatarController::updateAvatar->subscriberCount(), base);

  picture->gameObject()->SetActive(false);
  controller->avatarPrefabs[0]->ChooseAvatar();
  EXPECT_EQ(Picture(), "a1_normal.png") << "a disabled picture is not updated";
  // The choice of 0 was missed while disabled, so enabling has to read the current avatar itself
  // and not wait for the next change.
  picture->gameObject()->SetActive(true);
  EXPECT_EQ(Picture(), "a0_normal.png");
  engine::Object::Destroy(picture->gameObject());
  tw.Step();
  controller->avatarPrefabs[2]->ChooseAvatar();  // reaches no destroyed picture
  EXPECT_EQ(*AvatarController::currentAvatar, 2);
}

}  // namespace
