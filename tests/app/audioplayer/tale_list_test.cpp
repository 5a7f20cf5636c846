// The tale list and its entries against a scripted storage: the kept list, the entries' buttons
// as their music comes, playing what is ready.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "TesmarGroup.AudioPlayer/menu/downloader_list_of_tale.h"
#include "TesmarGroup.AudioPlayer/menu/song_behaviour.h"
#include "TesmarGroup.Cache/cache_data.h"
#include "TesmarGroup.Cache/custom_cache.h"
#include "app/network/network_constant.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/resources.h"
#include "runtime/content/content_loader.h"
#include "runtime/devices/tween_engine.h"
#include "runtime/web/web_transport.h"
#include "tests/runtime/audio/audio_fixtures.h"
#include "tests/support/https/https_server.h"

namespace {

using TesmarGroup::AudioPlayer::AudioPlayer;
using TesmarGroup::AudioPlayer::DataSong;
using TesmarGroup::AudioPlayer::Menu::DownloaderListOfTale;
using TesmarGroup::AudioPlayer::Menu::PlayerButtonState;
using TesmarGroup::AudioPlayer::Menu::SongBehaviour;
using TesmarGroup::AudioPlayer::Menu::SongButton;
using testkit::ScriptedResponse;

// Runs the list and its entries as real components against a local HTTPS server whose answers each
// test scripts. The fixture joins the server, the transport, the world, the tweens and the cache
// folder. StartList builds a list and steps the world until the list reports its end, after which
// the entries are the children of content. From there the tests drive an entry through its
// Download, Load and Player states and look at the one shared AudioPlayer. Routes, kept lists and
// cached files have to be in place before StartList, because the list reads them as it starts.
constexpr const char* kEntryTemplate = "Tests/TaleEntry";

// An entry as the content builds one: texts, a picture, the three button states, play and pause.
void BuildEntry(engine::GameObject& root) {
  // The entry is attached first and its fields are filled afterwards, so it can't rely on its
  // texts, images or buttons while it is being added.
  auto* entry = root.AddComponent<SongBehaviour>();
  entry->songName = engine::GameObject::Create("Name", &root)->AddComponent<engine::Text>();
  entry->groupName = engine::GameObject::Create("Group", &root)->AddComponent<engine::Text>();
  entry->songDuration = engine::GameObject::Create("Duration", &root)->AddComponent<engine::Text>();
  entry->previewImage = engine::GameObject::Create("Preview", &root)->AddComponent<engine::Image>();
  auto* buttonsObject = engine::GameObject::Create("Buttons", &root);
  auto* buttons = buttonsObject->AddComponent<SongButton>();
  buttons->downloadButton = engine::GameObject::Create("Download", buttonsObject);
  buttons->loadingImage = engine::GameObject::Create("Loading", buttonsObject);
  // The progress picture sits on the loading object itself, so it is shown and hidden together
  // with the Load state.
  entry->progressImage = buttons->loadingImage->AddComponent<engine::Image>();
  buttons->playerButton = engine::GameObject::Create("Player", buttonsObject);
  // Play and pause hang under the player button. Their own activeSelf tells which of the two is
  // chosen, even while the parent is hidden in the Download and Load states.
  entry->playButton = engine::GameObject::Create("Play", buttons->playerButton.Get());
  entry->pauseButton = engine::GameObject::Create("Pause", buttons->playerButton.Get());
  entry->buttons = buttons;
}

class TaleListTest : public ::testing::Test {
 protected:
  // The server is declared before the transport and so is built first, which lets the transport
  // take its CA file here. Keep that order when adding members.
  TaleListTest() : transport({.caFile = server.caFile()}) {
    runtime::WebTransport::SetCurrent(&transport);
    tween::Tweening::Set(&tweens);
    // Requests advance as the world is stepped, so a test that starts a download has to step
    // before it can see the result.
    world.tw.world().AddPump([this] { transport.Pump(); });
    CacheData::CachePath = cache.path().string();
    TesmarGroup::Network::NetworkConstant::CONTENT_BASE_URL = server.Url("/storage");
    engine::Resources::Register(kEntryTemplate, BuildEntry);
    engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
    // One 1.2 second tone stands in for the music of every tale. Its length is what the duration
    // text is checked against.
    mp3 = audiotest::ReadBytes(audiotest::EncodeToneMp3(files.path(), "tone", {.seconds = 1.2, .rate = 22050}));
  }

  // Name and file are pasted into the JSON unescaped, so they must not hold quotes or backslashes.
  std::string SongJson(const std::string& name, const std::string& file) const {
    return R"({"songName":")" + name + R"(","groupName":"Сказки","musicUrl":")" + server.Url("/storage/audio/" + file) +
           R"(","spriteUrl":"","songText":"","youTubeUrl":""})";
  }
  std::string ThreeTales() const {
    return "[" + SongJson("Колобок", "1.mp3") + "," + SongJson("Репка", "2.mp3") + "," + SongJson("Теремок", "3.mp3") +
           "]";
  }
  void RouteMusic(const std::string& file) {
    server.Route("GET", "/storage/audio/" + file,
                 {.status = 200, .body = std::string(mp3.begin(), mp3.end()), .contentType = "audio/mpeg"});
  }
  // Counts exact path matches among the requests the server recorded. This is how a test tells
  // music read from the cache from music fetched again.
  size_t RequestsFor(const std::string& path) const {
    size_t n = 0;
    for (auto& r : server.Requests()) n += r.path == path;
    return n;
  }

  // A list under a fresh parent, started; steps until its end event.
  DownloaderListOfTale* StartList() {
    auto* object = engine::GameObject::Create("Tales");
    content = engine::GameObject::Create("Content", object);
    auto* list = object->AddComponent<DownloaderListOfTale>();
    // The fields and the end listener are set before the first step, which is when the list begins
    // its work. The path is joined to the base URL, so the request goes to
    // /storage/lists/tales.json.
    list->urlForListAndroid = "/lists/tales.json";
    list->prefab = kEntryTemplate;
    list->contentParent = content;
    // The counter is not reset here. A test that starts a second list must set ends to 0 first, or
    // the wait below is over at once, before the new entries exist.
    list->onDownloadEnd.AddListener([this] { ++ends; });
    // An EXPECT, because an ASSERT can't be used in a function that returns a value. The list is
    // handed back even when its end never came.
    EXPECT_TRUE(world.tw.StepUntilAnswered([this] { return ends > 0; }));
    return list;
  }
  // Valid only after StartList and for an index below the number of shown entries. A later
  // StartList moves content to the new list, so the index then means the new entries.
  SongBehaviour* EntryAt(int index) const { return content->GetChild(index)->GetComponent<SongBehaviour>(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& child : content->children()) names.push_back(child->name());
    return names;
  }
  bool StepUntilState(SongBehaviour* entry, PlayerButtonState state) {
    return world.tw.StepUntilAnswered([&] { return entry->buttons->State() == state; });
  }

  audiotest::TempFolder files;
  audiotest::TempFolder cache;
  testkit::HttpsServer server;
  audiotest::AudioWorld world;
  runtime::TweenEngine tweens{world.tw.world()};
  runtime::WebTransport transport;
  std::vector<uint8_t> mp3;
  std::vector<std::string> log;
  // Belongs to the engine's object tree, not to the fixture, and is dangling once its parent is
  // destroyed, until StartList sets it again.
  engine::GameObject* content = nullptr;
  int ends = 0;
};

TEST_F(TaleListTest, AGoodListIsShownEntryByEntryKeptAndEndsAfterASecond) {
  server.Route("GET", "/storage/lists/tales.json", {.status = 200, .body = ThreeTales()});
  auto* list = StartList();
  EXPECT_EQ(list->_urlForList, server.Url("/storage/lists/tales.json"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Колобок", "Репка", "Теремок"}));
  EXPECT_EQ(EntryAt(1)->songName->text, "Репка");
  EXPECT_EQ(EntryAt(1)->groupName->text, "Сказки");
  // No music is in the cache yet, so the entry starts by offering the download.
  EXPECT_EQ(EntryAt(1)->buttons->State(), PlayerButtonState::Download);
  EXPECT_TRUE(EntryAt(1)->buttons->downloadButton->activeSelf());
  EXPECT_FALSE(EntryAt(1)->buttons->playerButton->activeSelf());
  // What is kept is the answer's own text, byte for byte, not a list written out again from the
  // parsed records.
  EXPECT_EQ(engine::PlayerPrefs::GetString(DownloaderListOfTale::TalesListKey), ThreeTales());
  // The end comes a second after the entries.
  EXPECT_GE(engine::Time::time(), 1.0);
}

TEST_F(TaleListTest, AnAnswerThatIsNoListLeavesTheKeptOneAndTheEndStillComes) {
  struct Case {
    const char* name;
    ScriptedResponse answer;
    bool kept;  // a good list was stored before
    std::vector<std::string> shown;
  };
  const std::vector<std::string> three = {"Колобок", "Репка", "Теремок"};
  // The cut list ends after 40 bytes, inside the first record: 14 bytes up to the name, 14 for the
  // seven Cyrillic letters, 12 more up to the end of the word groupName. The 500 answer carries a
  // perfectly good list, so only its status can rule it out.
  const std::vector<Case> cases = {
      {"portal page as 200, kept list", {.status = 200, .body = "<html>Войдите в сеть</html>"}, true, three},
      {"cut list as 200, kept list", {.status = 200, .body = ThreeTales().substr(0, 40)}, true, three},
      {"server error, kept list", {.status = 500, .body = ThreeTales()}, true, three},
      {"portal page, nothing kept", {.status = 200, .body = "<html>Войдите в сеть</html>"}, false, {}},
      {"not found, nothing kept", {.status = 404, .body = "no"}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case kept, so that the cases without a kept list really start with
    // none.
    engine::PlayerPrefs::DeleteAll();
    if (c.kept) engine::PlayerPrefs::SetString(DownloaderListOfTale::TalesListKey, ThreeTales());
    server.Route("GET", "/storage/lists/tales.json", c.answer);
    ends = 0;
    StartList();
    // Exactly one end per list: falling back to the kept list must not report a second one.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Names(), c.shown);
    // A bad answer neither removes a kept list nor creates the key when there was none.
    EXPECT_EQ(engine::PlayerPrefs::HasKey(DownloaderListOfTale::TalesListKey), c.kept);
    if (c.kept) { EXPECT_EQ(engine::PlayerPrefs::GetString(DownloaderListOfTale::TalesListKey), ThreeTales()); }
  }
}

TEST_F(TaleListTest, AStorageThatNeverAnswersTimesOutToTheKeptList) {
  // Set before the list starts, so that its request already runs under this limit.
  TesmarGroup::Network::NetworkConstant::RESPONSE_TIME = 1000;
  engine::PlayerPrefs::SetString(DownloaderListOfTale::TalesListKey, ThreeTales());
  server.Route("GET", "/storage/lists/tales.json", {.neverAnswer = true});
  StartList();
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Колобок", "Репка", "Теремок"}));
}

TEST_F(TaleListTest, AnEntryDownloadsItsMusicThenPlaysTheReadyTalesOfItsList) {
  server.Route("GET", "/storage/lists/tales.json", {.status = 200, .body = ThreeTales()});
  RouteMusic("2.mp3");
  StartList();
  auto* first = EntryAt(0);
  auto* second = EntryAt(1);

  // Not ready: play offers the download and never reaches the player.
  server.Route("GET", "/storage/audio/1.mp3",
               {.status = 200,
                .body = std::string(mp3.begin(), mp3.end()),
                .contentType = "audio/mpeg",
                .delay = std::chrono::milliseconds(200)});
  // Play on an entry without music starts the download and returns. The delayed answer keeps the
  // entry in Load long enough to be seen.
  first->Play();
  EXPECT_EQ(first->buttons->State(), PlayerButtonState::Load);
  EXPECT_FALSE(AudioPlayer::Instance()->Playlist());
  ASSERT_TRUE(StepUntilState(first, PlayerButtonState::Player));
  // The 1.2 seconds of the tone are shown in whole seconds.
  EXPECT_EQ(first->songDuration->text, "00:01");

  second->DownloadAudio();
  // The state changes within the call itself, before the world is stepped.
  EXPECT_EQ(second->buttons->State(), PlayerButtonState::Load);
  ASSERT_TRUE(StepUntilState(second, PlayerButtonState::Player));
  EXPECT_TRUE(second->IsAvailableSong());

  // Only the ready ones make the playlist; the third has no music yet.
  second->Play();
  auto* player = AudioPlayer::Instance();
  ASSERT_TRUE(player->Playlist());
  ASSERT_EQ(player->Playlist()->size(), 2u);
  // The playlist keeps the order of the list: the first tale is at 0 and the pressed one at 1.
  EXPECT_EQ(player->CurrentIndex(), 1);
  EXPECT_EQ(player->CurrentDataSong()->SongName(), "Репка");
  EXPECT_TRUE(second->pauseButton->activeSelf());
  EXPECT_FALSE(second->playButton->activeSelf());
  EXPECT_TRUE(first->playButton->activeSelf());
  second->Pause();
  EXPECT_FALSE(player->IsPlayState());
  EXPECT_TRUE(second->playButton->activeSelf());
}

// The index counts within the playlist, not the list: the entry at 1 is the only ready tale, so it
// plays as song 0.
TEST_F(TaleListTest, OnlyTheDownloadedEntryOfThreeMakesAOneSongPlaylist) {
  server.Route("GET", "/storage/lists/tales.json", {.status = 200, .body = ThreeTales()});
  RouteMusic("2.mp3");
  StartList();
  EntryAt(1)->DownloadAudio();
  ASSERT_TRUE(StepUntilState(EntryAt(1), PlayerButtonState::Player));
  EntryAt(1)->Play();
  auto* player = AudioPlayer::Instance();
  ASSERT_TRUE(player->Playlist());
  ASSERT_EQ(player->Playlist()->size(), 1u);
  EXPECT_EQ(player->CurrentIndex(), 0);
  world.tw.StepFor(0.3);
  EXPECT_TRUE(player->source->isPlaying());
}

TEST_F(TaleListTest, ARebuiltListShowsThePlayingTaleAsPlaying) {
  server.Route("GET", "/storage/lists/tales.json", {.status = 200, .body = ThreeTales()});
  RouteMusic("1.mp3");
  StartList();
  EntryAt(0)->DownloadAudio();
  ASSERT_TRUE(StepUntilState(EntryAt(0), PlayerButtonState::Player));
  EntryAt(0)->Play();
  world.tw.StepFor(0.2);

  // The list read again: new records of the same songs, the music read from the cache.
  engine::Object::Destroy(content->parent());
  // Lets the destruction of the old list take effect before the new one is built.
  world.tw.Step();
  ends = 0;
  StartList();
  auto* again = EntryAt(0);
  // The new entry holds another record object than the player does, so the playing song can't be
  // recognised by comparing pointers.
  ASSERT_NE(again->GetDataSong(), AudioPlayer::Instance()->CurrentDataSong());
  ASSERT_TRUE(StepUntilState(again, PlayerButtonState::Player));
  // Still the single request of the first download, so the second list took the music from the
  // cache.
  EXPECT_EQ(RequestsFor("/storage/audio/1.mp3"), 1u);
  EXPECT_TRUE(again->pauseButton->activeSelf());
  EXPECT_FALSE(again->playButton->activeSelf());
  EXPECT_TRUE(EntryAt(1)->playButton->activeSelf());

  // Pressing it is the same song of the same playlist: a pause, not a restart.
  again->Play();
  EXPECT_FALSE(AudioPlayer::Instance()->IsPlayState());
  EXPECT_TRUE(again->playButton->activeSelf());
}

TEST_F(TaleListTest, ACachedFileThatDoesNotPlayIsTriedOnceThenTheDownloadIsOffered) {
  const std::string url = server.Url("/storage/audio/1.mp3");
  const std::string garbage = "not an mp3 at all";
  // Puts unplayable bytes under the music's own URL, so the entry takes the song for a cached one
  // when it is created.
  CustomCache::SaveInCache(std::span(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()), url, 0);
  server.Route("GET", "/storage/lists/tales.json", {.status = 200, .body = ThreeTales()});
  RouteMusic("1.mp3");
  StartList();
  auto* entry = EntryAt(0);
  // The cached file was read at once, failed, and the entry waits for its button.
  ASSERT_TRUE(StepUntilState(entry, PlayerButtonState::Download));
  // More time passes to show that the failed read is not repeated by itself.
  world.tw.StepFor(0.5);
  EXPECT_EQ(entry->buttons->State(), PlayerButtonState::Download);
  EXPECT_FALSE(entry->GetDataSong()->IsLoadingMusic());
  // The failure does not turn into a download either: nothing is fetched until the button is
  // pressed.
  EXPECT_EQ(RequestsFor("/storage/audio/1.mp3"), 0u);

  // The button downloads it from the storage and the good copy replaces the broken one.
  entry->DownloadAudio();
  ASSERT_TRUE(StepUntilState(entry, PlayerButtonState::Player));
  EXPECT_EQ(RequestsFor("/storage/audio/1.mp3"), 1u);
  EXPECT_TRUE(entry->IsDownloaded());
}

TEST_F(TaleListTest, AnEntryWithARecordInTheContentShowsItFromItsCreation) {
  RouteMusic("1.mp3");
  const std::string scene = R"({"format": "companion-content/1", "scene": "Tale", "objects": [
    {"name": "Entry", "components": [{"type": "TesmarGroup.AudioPlayer.Menu.SongBehaviour",
      "songName": {"ref": "Entry/Name"}, "_dataSong": {"songName": "Колобок", "musicUrl": ")" +
                            server.Url("/storage/audio/1.mp3") + R"("}}],
     "children": [{"name": "Name", "components": [{"type": "Text"}]}]}]})";
  auto loaded = runtime::LoadSceneFile("tale.scene.json", scene, nullptr);
  ASSERT_TRUE(loaded) << loaded.Error();
  engine::SceneManager::LoadScene(*loaded);
  // The entry is looked up only after a step, once the loaded scene has had a frame to set itself
  // up.
  world.tw.Step();
  auto* entry = engine::SceneManager::GetSceneByName("Tale")->Find("Entry")->GetComponent<SongBehaviour>();
  ASSERT_NE(entry->GetDataSong(), nullptr);
  EXPECT_EQ(entry->songName->text, "Колобок");
  // A list's record does not replace the entry's own.
  entry->Initialize(std::make_shared<DataSong>("Репка", "", server.Url("/storage/audio/2.mp3")));
  EXPECT_EQ(entry->GetDataSong()->SongName(), "Колобок");
  entry->DownloadAudio();
  // This entry has no buttons, so the wait asks the entry itself and not StepUntilState, which
  // reads them. Only 1.mp3 is routed, so a finished download also shows that the entry kept its
  // own URL.
  EXPECT_TRUE(world.tw.StepUntilAnswered([&] { return entry->IsDownloaded(); }));
}

}  // namespace
