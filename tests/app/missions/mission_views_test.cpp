// The state markers, the list element and the detail and win popups of a mission.
#include <gtest/gtest.h>

#include "app/missions/mission_additional_info.h"
#include "app/missions/mission_controller.h"
#include "app/missions/mission_element.h"
#include "app/missions/mission_list.h"
#include "app/missions/mission_state_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "runtime/devices/headless_media_share.h"
#include "runtime/devices/headless_screen.h"
#include "tests/app/missions/missions_kit.h"

using engine::PlayerPrefs;

namespace {

// The progress colours differ from one another, so LookOf can recover a marker's state from its
// colours.
const engine::Color kDisabled{0.5f, 0.5f, 0.5f, 1}, kInProgress{0, 0, 1, 1}, kComplete{0, 1, 0, 1}, kWhite{1, 1, 1, 1};

class MissionViewsTest : public missionstest::MissionsFixture {
 protected:
  MissionViewsTest() {
    PackageList();
    star = engine::MakeSprite("sprites/missions/star.png", 64, 64);
  }

  // A row of `count` markers under `parent`.
  MissionStateController* MakeRow(engine::GameObject* parent, int count) {
    // A marker has a dot image, which takes the star or a colour, and a link image. With a null
    // parent the row is created without one. The markers are appended in index order, and the
    // tests rely on that when they read states by index.
    auto* row = engine::GameObject::Create("States", parent)->AddComponent<MissionStateController>();
    for (int i = 0; i < count; ++i) {
      auto* marker = engine::GameObject::Create("State" + std::to_string(i), row->gameObject());
      auto* helper = marker->AddComponent<MissionStateUIHelper>();
      helper->img =
          engine::Handle<engine::Image>(engine::GameObject::Create("Dot", marker)->AddComponent<engine::Image>());
      helper->imgProgress =
          engine::Handle<engine::Image>(engine::GameObject::Create("Link", marker)->AddComponent<engine::Image>());
      helper->imgStar = star;
      helper->disableProgressColorState = kDisabled;
      helper->inProgressColorState = kInProgress;
      helper->compliteColorState = kComplete;
      helper->defaultColorWhite = kWhite;
      row->states.emplace_back(helper);
    }
    return row;
  }

  // Works backwards from the pictures to the state. A star on the dot means the state is done, and
  // the link colour then tells the newest done state from older ones. Without a star, the
  // in-progress colour marks the current state and everything else counts as Default.
  static missionState LookOf(const MissionStateUIHelper& m) {
    const bool star = m.img->sprite != nullptr;
    if (!star) return m.img->color == kInProgress ? missionState::InProgress : missionState::Default;
    return m.imgProgress->color == kInProgress ? missionState::Complete : missionState::LastComplete;
  }

  std::vector<missionState> Looks(const MissionStateController& row) const {
    std::vector<missionState> out;
    for (auto& m : row.states) out.push_back(LookOf(*m));
    return out;
  }

  engine::SpritePtr star;
};

using L = missionState;

// A mission of N states uses N + 1 markers, except that a one-state mission uses none. For stored
// state s, marker s - 1 is the newest complete one, those before it are older ones, marker s is in
// progress and the rest are default.
TEST_F(MissionViewsTest, MarkerLooksFollowTheStoredState) {
  MissionStateController* row = MakeRow(nullptr, 5);
  row->SetupStateProgressbar(4);
  for (auto& m : row->states) EXPECT_TRUE(m->gameObject()->activeSelf()) << "five markers for four states";

  row->CheckState(2);
  EXPECT_EQ(Looks(*row), (std::vector<L>{L::LastComplete, L::Complete, L::InProgress, L::Default, L::Default}));
  // The newest complete marker is enlarged to 1.8, while the one in progress keeps the normal
  // size.
  EXPECT_FLOAT_EQ(row->states[1]->img->gameObject()->localScale.x, 1.8f);
  EXPECT_FLOAT_EQ(row->states[2]->img->gameObject()->localScale.x, 1.0f);
  EXPECT_EQ(row->states[0]->imgProgress->color, kComplete);

  row->CheckState(0);
  EXPECT_EQ(Looks(*row), (std::vector<L>{L::InProgress, L::Default, L::Default, L::Default, L::Default}));
  EXPECT_FLOAT_EQ(row->states[1]->img->gameObject()->localScale.x, 1.0f) << "every look resets the scale";
  // With 5 stored and five markers there is no marker 5 to be in progress. All of them, the final
  // one included, then take the LastComplete look.
  row->CheckState(5);
  EXPECT_EQ(Looks(*row), std::vector<L>(5, L::LastComplete));

  row->SetupStateProgressbar(2);
  std::vector<bool> visible;
  for (auto& m : row->states) visible.push_back(m->gameObject()->activeSelf());
  // Two states need three markers, so the last two of the five are hidden.
  EXPECT_EQ(visible, (std::vector<bool>{true, true, true, false, false}));
  row->SetupStateProgressbar(1);
  for (auto& m : row->states) EXPECT_FALSE(m->gameObject()->activeSelf()) << "a one-state mission shows no markers";

  row->states[0]->LastState();
  // LastState makes the link transparent instead of switching it off.
  EXPECT_EQ(row->states[0]->imgProgress->color.a, 0.0f);
}

// The stored number doubles as the index of the state being played. With 1 stored the element
// shows index 1, "Три главы", worth "+2". With 4 stored there is no index 4, so it falls back to
// index 3 and shows the stars without a plus.
TEST_F(MissionViewsTest, AFullElementShowsTheStateBeingPlayedAndAFinishedOneItsLastState) {
  auto* object = engine::GameObject::Create("Element");
  auto* element = object->AddComponent<MissionElement>();
  element->missionPreview =
      engine::Handle<engine::Image>(engine::GameObject::Create("Preview", object)->AddComponent<engine::Image>());
  element->background = engine::Handle<engine::Image>(object->AddComponent<engine::Image>());
  element->nameOfMission =
      engine::Handle<engine::Text>(engine::GameObject::Create("Name", object)->AddComponent<engine::Text>());
  element->rewardStars =
      engine::Handle<engine::Text>(engine::GameObject::Create("Stars", object)->AddComponent<engine::Text>());
  element->stateController = engine::Handle<MissionStateController>(MakeRow(object, 5));
  element->compliteColorMission = kComplete;

  PlayerPrefs::SetInt("TaleScanning", 1);
  element->Initialize(MissionController::FindMission("TaleScanning"));
  EXPECT_EQ(element->nameOfMission->text, "Три главы");
  EXPECT_EQ(element->rewardStars->text, "+2");
  EXPECT_EQ(element->background->color, kWhite);
  EXPECT_EQ(Looks(*element->stateController)[1], L::InProgress);

  PlayerPrefs::SetInt("TaleScanning", 4);
  // Switching the object off and on makes the element read PlayerPrefs again without a new
  // Initialize.
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_EQ(element->nameOfMission->text, "Десять глав");
  EXPECT_EQ(element->rewardStars->text, "4");
  EXPECT_EQ(element->background->color, kComplete);
  // The row gets the stored 4 as it is, so the fifth marker is drawn as in progress although the
  // mission is finished.
  EXPECT_EQ(Looks(*element->stateController),
            (std::vector<L>{L::LastComplete, L::LastComplete, L::LastComplete, L::Complete, L::InProgress}));

  element->SetupPopupInfo();
  EXPECT_EQ((*MissionAdditionalInfo::data)->nameOfMission, "TaleScanning");
  // The popup is handed the stored state, 4, and not the index 3 that the element displays.
  EXPECT_EQ(*MissionAdditionalInfo::currentMissionState, 4);
}

TEST_F(MissionViewsTest, ASimpleElementShowsItsPictureLockedUntilComplete) {
  auto* object = engine::GameObject::Create("Simple");
  auto* element = object->AddComponent<MissionElement>();
  // Only the preview image is wired up, so a simple element has to work without name, stars,
  // background or markers.
  element->simpleElement = true;
  element->missionPreview = engine::Handle<engine::Image>(object->AddComponent<engine::Image>());
  MissionData mission;
  mission.nameOfMission = "Solo";
  mission.missionStates.push_back({"Один", "", 1});
  mission.missionPreviewSprite = engine::MakeSprite("open.png", 8, 8);
  mission.missionPreviewBlockSprite = engine::MakeSprite("locked.png", 8, 8);
  // Copying the record copies its sprite pointers, so the checks below compare the very same
  // sprite objects.
  element->Initialize(std::make_shared<MissionData>(mission));
  EXPECT_EQ(element->missionPreview->sprite, mission.missionPreviewBlockSprite);
  PlayerPrefs::SetInt("Solo", 1);
  // CheckAvailable reads the stored state again. With 1 stored out of one state the mission is
  // complete, and the open picture replaces the locked one.
  element->CheckAvailable();
  EXPECT_EQ(element->missionPreview->sprite, mission.missionPreviewSprite);
}

// A popup made of a detail panel: the title, description and stars of the state being played.
class InfoPanel {
 public:
  // The object is created inactive and wired before a test enables it, because enabling is what
  // fills the texts. It must exist before Label is called, since the labels become its children.
  // The listener keeps this, so a panel must stay where it was built.
  explicit InfoPanel(bool win) {
    object = engine::GameObject::Create(win ? "Win" : "Info");
    object->SetActive(false);
    info = object->AddComponent<MissionAdditionalInfo>();
    info->missionWin = win;
    info->missionImg = engine::Handle<engine::Image>(object->AddComponent<engine::Image>());
    info->missionName = Label("Name");
    info->missionDescription = Label("Description");
    info->awardStars = Label("Stars");
    info->missionWon.AddListener([this] { ++won; });
  }
  engine::Handle<engine::Text> Label(const char* name) {
    return engine::Handle<engine::Text>(engine::GameObject::Create(name, object)->AddComponent<engine::Text>());
  }
  engine::GameObject* object;
  MissionAdditionalInfo* info;
  int won = 0;
};

// Both panels read the same shared record. After one report the stored state is 1: the detail
// panel shows index 1, the state to play next, and the win panel shows index 0, the state just
// reached.
TEST_F(MissionViewsTest, TheDetailPopupShowsTheNextStateAndTheWinPopupTheOneJustWon) {
  InfoPanel detail(false), win(true);
  detail.object->SetActive(true);
  EXPECT_EQ(detail.info->missionName->text, "") << "nothing to show before a mission is chosen";

  MissionController::CompleteMission("TaleScanning");
  // The panel was already enabled when the mission was chosen, so it has to be switched off and on
  // to pick the new data up.
  detail.object->SetActive(false);
  detail.object->SetActive(true);
  EXPECT_EQ(detail.info->missionName->text, "Три главы");
  EXPECT_EQ(detail.info->missionDescription->text, "Открой три главы");
  EXPECT_EQ(detail.info->awardStars->text, "+2");
  EXPECT_EQ(detail.won, 0);

  win.object->SetActive(true);
  EXPECT_EQ(win.info->missionName->text, "Миссия «Первая глава» выполнена!");
  EXPECT_EQ(win.won, 1);
  EXPECT_EQ(win.info->missionImg->sprite, MissionController::FindMission("TaleScanning")->missionPreviewSprite);

  // There is no next state at 4, so the detail panel takes the win wording for index 3 and also
  // raises missionWon, which is why its count goes from 0 to 1.
  PlayerPrefs::SetInt("TaleScanning", 4);  // finished: the last state's title, detail or win alike
  detail.object->SetActive(false);
  detail.object->SetActive(true);
  EXPECT_EQ(detail.info->missionName->text, "Миссия «Десять глав» выполнена!");
  EXPECT_EQ(detail.won, 1);
  EXPECT_EQ(*MissionAdditionalInfo::currentMissionState, 4);
}

TEST_F(MissionViewsTest, GoToMissionSendsTheRecordsEvent) {
  std::vector<std::string> sent;
  ui::GameEvents::Sent().Subscribe([&](const std::string& e) { sent.push_back(e); });
  InfoPanel detail(false);
  detail.info->GoToMission();  // no mission yet
  MissionAdditionalInfo::data = MissionController::FindMission("TaleScanning");
  detail.info->GoToMission();
  MissionAdditionalInfo::data = MissionController::FindMission("AvatarEdit");  // no event of its own
  detail.info->GoToMission();
  // Three calls leave one event: the first has no mission and the third has a mission without an
  // event, so both send nothing.
  EXPECT_EQ(sent, (std::vector<std::string>{"Open_AR"}));
}

}  // namespace

namespace {

class MissionListTest : public missionstest::MissionsFixture {};

TEST_F(MissionListTest, TheListMakesItsAssetTheControllersListAndAnElementPerMission) {
  PackageList();
  engine::Resources::RegisterText("OtherMissions", R"({"collectionData": [
    {"nameOfMission": "ShareAR", "missionStates": [{"nameOfMission": "Снимок", "stars": 1}]},
    {"nameOfMission": "AvatarEdit", "missionStates": [{"nameOfMission": "Аватар", "stars": 2}]}]})");
  // This template carries only a name label, so filling an element must tolerate the fields left
  // unset.
  engine::Resources::Register("Test/MissionElement", [](engine::GameObject& root) {
    auto* element = root.AddComponent<MissionElement>();
    element->nameOfMission =
        engine::Handle<engine::Text>(engine::GameObject::Create("Name", &root)->AddComponent<engine::Text>());
  });
  auto* object = engine::GameObject::Create("List");
  // The list loads its asset when enabled, so the asset name, the prefab and the listener are set
  // while it is inactive.
  object->SetActive(false);
  auto* list = object->AddComponent<MissionList>();
  list->listOfData = "OtherMissions";
  list->prefab = "Test/MissionElement";
  int filled = 0;
  list->OnDownloadEndSuc.AddListener([&] { ++filled; });
  EXPECT_EQ(MissionController::GetCountOfMission(), 3) << "the packaged list until a view exists";
  object->SetActive(true);

  EXPECT_EQ(MissionController::GetCountOfMission(), 2);
  ASSERT_EQ(list->listOfElements.size(), 2u);
  EXPECT_EQ(filled, 1);
  // Elements are named after the mission key and keep the order of the asset, which lets the
  // lookup by name below find one.
  EXPECT_EQ(list->listOfElements[0]->gameObject()->name(), "ShareAR");
  EXPECT_EQ(list->listOfElements[1]->nameOfMission->text, "Аватар");

  MissionController::CompleteMission("AvatarEdit");
  list->SetupElements();
  EXPECT_EQ(list->listOfElements.size(), 2u) << "elements are reused";
  // AvatarEdit has one state in this list. After completion the element stays on that last state,
  // so its title does not change.
  EXPECT_EQ(object->Find("AvatarEdit")->GetComponent<MissionElement>()->nameOfMission->text, "Аватар");
}

}  // namespace

namespace {

class MissionShareTest : public missionstest::MissionsFixture {
 protected:
  MissionShareTest() {
    PackageList();
    // Only the share device is installed here. The screen is left for the test to install, so that
    // it can first try sharing without one.
    capture::MediaShare::Set(&share);
  }
  ~MissionShareTest() override {
    // Both devices are members of this fixture, so they are withdrawn before they are destroyed
    // and cannot be reached afterwards.
    capture::MediaShare::Reset(&share);
    capture::ScreenCapture::Reset(&screen);
  }
  runtime::HeadlessMediaShare share;
  runtime::HeadlessScreen screen;
};

// The three calls add one requirement at a time: first no mission, then a mission but no screen to
// encode the picture, then both. Only the last reaches the share device.
TEST_F(MissionShareTest, ShareHandsTheMissionsPictureToTheShareSheetAsImagePng) {
  auto* object = engine::GameObject::Create("Win");
  auto* info = object->AddComponent<MissionAdditionalInfo>();
  auto* image = object->AddComponent<engine::Image>();
  info->sharingImg = engine::Handle<engine::Image>(image);
  auto texture = std::make_shared<engine::Texture2D>(4, 2);
  // A 4 by 2 texture needs eight pixels, one for each position.
  texture->SetPixels32(std::vector<engine::Color32>(8, engine::Color32{200, 10, 10, 255}));
  image->sprite = std::make_shared<engine::Sprite>(engine::Sprite{"card", {0, 0, 4, 2}, {0.5f, 0.5f}, texture});

  info->Share();  // no mission chosen yet
  EXPECT_TRUE(share.shared().empty());

  MissionAdditionalInfo::data = MissionController::FindMission("AvatarEdit");
  info->Share();  // no screen to encode with
  EXPECT_TRUE(share.shared().empty());
  EXPECT_TRUE(Logged("Mission picture not shared"));

  capture::ScreenCapture::Set(&screen);
  info->Share();
  ASSERT_EQ(share.shared().size(), 1u);
  const std::filesystem::path file = share.shared()[0].path;
  EXPECT_EQ(file.filename(), "Image.png");
  EXPECT_EQ(share.shared()[0].text, MissionAdditionalInfo::ShareText(**MissionAdditionalInfo::data));
  // A PNG signature alone takes 8 bytes, so a larger file holds more than the bare signature.
  EXPECT_GT(std::filesystem::file_size(file), 8u);
  EXPECT_TRUE(Logged("Share: Ура! Я выполнил миссию \"Стилист\" в приложении \"Лумирель\"!"));
}

}  // namespace
