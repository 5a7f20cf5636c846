#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "TesmarGroup.AudioPlayer/i_data_song.h"
#include "app/collections/collection_progress.h"
#include "app/collections/list_listen_tale.h"
#include "app/collections/listen_tale_controller.h"
#include "app/collections/tale_collection.h"
#include "app/collections/toy_collection.h"
#include "app/missions/mission_controller.h"
#include "platform/engine.h"
#include "platform/ui_views.h"
#include "runtime/devices/tween_engine.h"
#include "tests/runtime/audio/audio_fixtures.h"

using namespace engine;

namespace {

constexpr const char* kMissions = R"({"collectionData": [
  {"nameOfMission": "TaleScanning", "missionStates": [{"stars": 1}, {"stars": 2}, {"stars": 3}, {"stars": 5}]},
  {"nameOfMission": "ToyCollecion", "missionStates": [{"stars": 1}, {"stars": 2}, {"stars": 3}, {"stars": 5}]},
  {"nameOfMission": "TaleListen", "missionStates": [{"stars": 1}, {"stars": 2}, {"stars": 3}]}]})";

constexpr const char* kTales = R"({"collectionData": [
  {"name": "Chapter1", "nameOfTale": "Семечко", "enableSpite": "sprites/open.png", "disableSpite": "sprites/locked.png"},
  {"name": "Chapter2", "nameOfTale": "Росток"}, {"name": "Chapter3", "nameOfTale": "Гроза"},
  {"name": "Chapter4", "nameOfTale": "Друзья"}, {"name": "Chapter5", "nameOfTale": "Солнце"}]})";

constexpr const char* kToys = R"({"collectionData": [
  {"nameOfToy": "Медвежонок", "nameOfARToy": "Медвежонок Топа", "toySprite": "sprites/bear.png",
   "additionalToySprite": "sprites/bear-extra.png", "toyModel": "Toys/Bear", "backgroundColor": "#ff800080"},
  {"nameOfToy": "Лисёнок", "nameOfARToy": "Лисёнок Рыжик", "toyModel": "Toys/Bear"},
  {"nameOfToy": "Совёнок", "nameOfARToy": "Совёнок Ух", "toyModel": "Toys/Bear"}]})";

// A list entry of an audio tale.
class SongEntry : public Component, public TesmarGroup::AudioPlayer::Menu::IDataSong {
 public:
  std::shared_ptr<TesmarGroup::AudioPlayer::DataSong> song;
  std::shared_ptr<TesmarGroup::AudioPlayer::DataSong> GetDataSong() override { return song; }
  bool IsAvailableSong() const override { return true; }
};

class TalesAndToys : public ::testing::Test {
 protected:
  TalesAndToys() {
    tween::Tweening::Set(&tweens);
    Resources::RegisterText("MissionListData", kMissions);
    Resources::RegisterText("TaleCollectionData", kTales);
    Resources::RegisterText("ToyCollectionData", kToys);
    Resources::RegisterText("ListListenTale", R"({"listenSong": ["Колобок", "Репка", "Теремок"]})");
    for (const char* path : {"sprites/open.png", "sprites/locked.png", "sprites/bear.png", "sprites/bear-extra.png"})
      Resources::RegisterSprite(path, MakeSprite(path, 64, 64));
    Resources::Register("Toys/Bear", [](GameObject& root) { GameObject::Create("Body", &root); });
    for (const char* name : {"OpenToy", "MissionWin"}) {
      ui::PopupTemplate popup;
      popup.name = name;
      popup.labels = {"text"};
      popup.images = {"icon"};
      ui::PopupDatabase::Register(popup);
    }
    _popups = ui::Popups::Notifications().Subscribe([this](const ui::PopupNotification& n) {
      if (n.kind == "show") shown.push_back(n.name + ": " + (n.texts.empty() ? "" : n.texts[0]));
    });
    _log = Debug::AddListener([this](LogLevel, const std::string& text) { lines.push_back(text); });
  }
  ~TalesAndToys() override {
    ui::Popups::Notifications().Unsubscribe(_popups);
    Debug::RemoveListener(_log);
  }

  static void Open(std::initializer_list<const char*> names) {
    for (const char* n : names) PlayerPrefs::SetInt(n, 1);
  }
  bool Logged(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  audiotest::AudioWorld audio;
  testkit::TestWorld& tw = audio.tw;
  runtime::TweenEngine tweens{tw.world()};
  std::vector<std::string> shown, lines;
  int _popups = 0, _log = 0;
};

TEST(CollectionStages, TalesReportEveryStageUpToTheCountAndToysOnlyExactCounts) {
  const std::vector<std::pair<int, std::vector<int>>> tales = {
      {0, {}}, {1, {1}}, {2, {1}}, {3, {1, 2}}, {4, {1, 2}}, {5, {1, 2, 3}}, {9, {1, 2, 3}}, {10, {1, 2, 3, 4}}};
  for (auto& [n, stages] : tales) EXPECT_EQ(TaleScanningStages(n), stages) << n;
  const std::vector<std::pair<int, std::optional<int>>> toys = {{0, {}}, {1, 1}, {2, {}}, {3, 2},
                                                                {4, {}}, {7, 3}, {8, 4},  {9, {}}};
  for (auto& [n, stage] : toys) EXPECT_EQ(ToyCollecionStage(n), stage) << n;
  const std::vector<std::pair<int, std::optional<int>>> listened = {{0, {}}, {1, 1}, {2, 2}, {3, 3}, {4, {}}};
  for (auto& [n, stage] : listened) EXPECT_EQ(TaleListenStage(n), stage) << n;
}

TEST_F(TalesAndToys, FourOpenChaptersTakeAFreshMissionToStageTwo) {
  Open({"Chapter1", "Chapter2", "Chapter3", "Chapter4"});
  TaleController::UpdateCollectionProgress();
  EXPECT_EQ(TaleCollectionData::taleAvailable.get(), 4);
  EXPECT_EQ(PlayerPrefs::GetInt("TaleScanning"), 2);
}

TEST_F(TalesAndToys, ToyProgressTakesAStageOnlyFromTheOneBelow) {
  Open({"Медвежонок", "Лисёнок"});
  ToyController::UpdateCollectionProgress();
  EXPECT_FALSE(PlayerPrefs::HasKey("ToyCollecion"));
  Open({"Совёнок"});
  ToyController::UpdateCollectionProgress();  // 3 toys: stage 2, but stage 1 was never taken
  EXPECT_FALSE(PlayerPrefs::HasKey("ToyCollecion"));
  EXPECT_TRUE(Logged("Toy available 3"));
}

TEST_F(TalesAndToys, ToysOpenedOneByOneInARPassEveryCountTheMissionWaitsFor) {
  auto* view = GameObject::Create("ToyAR");
  view->SetActive(false);
  auto* point = GameObject::Create("SpawnPoint", view);
  auto* spawner = view->AddComponent<ToySpawner>();
  spawner->spawnPoint = point;
  auto toys = ToyCollectionData::Load();
  ASSERT_TRUE(toys);
  for (auto& toy : toys->collectionData) {
    ToySpawner::toy = toy;
    view->SetActive(true);
    tw.Step();
    view->SetActive(false);
  }
  EXPECT_EQ(PlayerPrefs::GetInt("ToyCollecion"), 2);
}

TEST_F(TalesAndToys, AToyOpensWithItsPopupOnceAndItsViewKeepsOneModel) {
  auto* view = GameObject::Create("ToyAR");
  view->SetActive(false);
  auto* point = GameObject::Create("SpawnPoint", view);
  auto* spawner = view->AddComponent<ToySpawner>();
  spawner->spawnPoint = point;

  // No toy chosen: nothing happens, and it is said.
  view->SetActive(true);
  tw.Step();
  EXPECT_EQ(point->childCount(), 0);
  EXPECT_TRUE(Logged("no toy chosen"));
  view->SetActive(false);

  ToySpawner::toy = ToyCollectionData::Load()->collectionData[0];
  for (int i = 0; i < 2; ++i) {
    view->SetActive(true);
    tw.Step(2);
    view->SetActive(false);
  }
  view->SetActive(true);
  tw.Step(2);
  EXPECT_EQ(shown, std::vector<std::string>{"OpenToy: Ты открыл игрушку «Медвежонок Топа»!"});
  EXPECT_EQ(PlayerPrefs::GetInt("Медвежонок"), 1);
  ASSERT_EQ(point->childCount(), 1);
  GameObject* model = point->GetChild(0);
  EXPECT_EQ(spawner->currnetToy.Get(), model);
  EXPECT_NEAR(std::abs(model->rotation().z), 1, 1e-5);  // half a turn about its own Z axis
}

TEST_F(TalesAndToys, TheChapterPopupReadsTheMarkWhenShown) {
  auto* popup = GameObject::Create("TaleInfo");
  popup->SetActive(false);
  auto* info = popup->AddComponent<TaleAdditionalInfo>();
  auto* name = GameObject::Create("Name", popup)->AddComponent<Text>();
  auto* picture = GameObject::Create("Picture", popup)->AddComponent<Image>();
  info->taleName = name;
  info->taleImg = picture;
  info->enableColor = {1, 0, 0, 1};
  info->disableColor = {0.5f, 0.5f, 0.5f, 1};

  popup->SetActive(true);  // nothing chosen: the design-time content stays
  EXPECT_EQ(name->text, "");
  popup->SetActive(false);

  TaleAdditionalInfo::data = TaleCollectionData::Load()->collectionData[0];
  popup->SetActive(true);
  EXPECT_EQ(name->text, "Открой главу «Семечко»");
  EXPECT_EQ(name->color, info->disableColor);
  EXPECT_EQ(picture->sprite->name, "sprites/locked.png");
  popup->SetActive(false);

  Open({"Chapter1"});
  popup->SetActive(true);
  EXPECT_EQ(name->text, "Ты открыл главу «Семечко»");
  EXPECT_EQ(name->color, info->enableColor);
  EXPECT_EQ(picture->sprite->name, "sprites/open.png");
}

TEST_F(TalesAndToys, TheToyPopupShowsTheChosenToyAndItsARButtonChoosesIt) {
  auto* popup = GameObject::Create("ToyInfo");
  popup->SetActive(false);
  auto* info = popup->AddComponent<ToyAdditionalInfo>();
  auto* name = GameObject::Create("Name", popup)->AddComponent<Text>();
  auto* arName = GameObject::Create("ARName", popup)->AddComponent<Text>();
  auto* background = popup->AddComponent<Image>();
  info->toyName = name;
  info->toyARName = arName;
  info->imgBackground = background;
  ToyAdditionalInfo::data = ToyCollectionData::Load()->collectionData[0];
  popup->SetActive(true);
  EXPECT_EQ(name->text, "Медвежонок");
  EXPECT_EQ(arName->text, "Открой игрушку «Медвежонок Топа»\n в дополненной реальности!");
  EXPECT_NEAR(background->color.r, 1, 1e-5);
  EXPECT_NEAR(background->color.g, 128 / 255.0, 1e-5);
  EXPECT_NEAR(background->color.a, 128 / 255.0, 1e-5);
  info->GetToy();
  EXPECT_EQ(ToySpawner::toy.get(), ToyAdditionalInfo::data.get());
}

TEST_F(TalesAndToys, ListsShowLockedAndOpenedElementsAndRefuseRemoval) {
  Resources::Register("Elements/Tale", [](GameObject& root) {
    auto* element = root.AddComponent<TaleCollectionElement>();
    element->nameOfTale = GameObject::Create("Title", &root)->AddComponent<Text>();
    element->previewImg = GameObject::Create("Preview", &root)->AddComponent<Image>();
    element->lockImg = GameObject::Create("Lock", &root);
  });
  Open({"Chapter1"});
  auto* view = GameObject::Create("TaleCollection");
  view->SetActive(false);
  auto* list = view->AddComponent<TaleColectionList>();
  list->prefab = "Elements/Tale";
  view->SetActive(true);
  tw.Step();
  ASSERT_EQ(list->listOfElements.size(), 5u);
  auto* first = list->listOfElements[0].Get();
  auto* second = list->listOfElements[1].Get();
  EXPECT_EQ(first->nameOfTale->text, "Семечко");
  EXPECT_FALSE(first->lockImg->activeSelf());
  EXPECT_TRUE(second->lockImg->activeSelf());
  // Showing the list again reports the chapters opened meanwhile.
  EXPECT_EQ(PlayerPrefs::GetInt("TaleScanning"), 1);
  Open({"Chapter2", "Chapter3"});
  view->SetActive(false);
  view->SetActive(true);
  EXPECT_FALSE(second->lockImg->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("TaleScanning"), 2);
  EXPECT_THROW(first->DeleteElement(), std::logic_error);
}

TEST_F(TalesAndToys, ATaleCountsAsListenedOnceATenthHasPlayed) {
  auto* player = TesmarGroup::AudioPlayer::AudioPlayer::Instance();
  auto song = std::make_shared<TesmarGroup::AudioPlayer::DataSong>("Колобок", "Сказки", "https://content/kolobok.mp3");
  song->SetMusic(audiotest::ConstantClip(10.0, 22050, 1, 0.5f, "kolobok"));
  auto* entry = GameObject::Create("Entry");
  entry->AddComponent<SongEntry>()->song = song;
  entry->AddComponent<ListenTaleController>();
  player->StartPlaylist({song}, 0);

  tw.StepFor(0.9);
  EXPECT_FALSE(PlayerPrefs::HasKey("Колобок"));  // 9 %
  tw.StepFor(0.3);
  EXPECT_EQ(PlayerPrefs::GetInt("Колобок"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("TaleListen"), 1);
  EXPECT_TRUE(Logged("1 этап"));

  // Played again in a later life of the entry: nothing changes.
  Object::Destroy(entry);
  tw.Step();
  auto* again = GameObject::Create("Entry");
  again->AddComponent<SongEntry>()->song = song;
  again->AddComponent<ListenTaleController>();
  int writes = 0;
  const int listener = PlayerPrefs::AddChangeListener(
      [&](const std::string& key, const std::optional<PrefValue>&) { writes += key == "Колобок"; });
  player->Rewind(0.5f);
  tw.StepFor(0.5);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(PlayerPrefs::GetInt("TaleListen"), 1);
  PlayerPrefs::RemoveChangeListener(listener);
}

TEST_F(TalesAndToys, ASongNamedLikeAnotherPartsKeyIsRefused) {
  for (const char* name : {"TaleScanning", "AvatarKey", "Chapter1", "Медвежонок", "TutorialKey_Main", ""}) {
    PlayerPrefs::DeleteAll();
    lines.clear();
    auto* entry = GameObject::Create("Entry");
    auto song = std::make_shared<TesmarGroup::AudioPlayer::DataSong>(name, "g", "https://content/x.mp3");
    entry->AddComponent<SongEntry>()->song = song;
    entry->AddComponent<ListenTaleController>()->UpdateListenTale();
    EXPECT_FALSE(PlayerPrefs::HasKey(name)) << name;
    EXPECT_TRUE(Logged("not marked as listened")) << name;
  }
  EXPECT_FALSE(IsReservedSongName("Колобок"));
}

}  // namespace
