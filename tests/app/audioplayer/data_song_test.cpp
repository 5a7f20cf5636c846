/*
 * Checks how a DataSong is read from JSON and how it fetches its music and picture, over a local
 * HTTPS server and a temporary cache folder. Each AppRun stands for one launch of the application:
 * it installs its own transport and tween engine and points the cache at the given folder. Two
 * runs on the same folder thus share nothing but the files, which is how offline playback is
 * proved. Request counts on the server tell a download from an answer out of memory or cache.
 */
#include "TesmarGroup.AudioPlayer/data_song.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "TesmarGroup.Cache/cache_data.h"
#include "TesmarGroup.Cache/custom_cache.h"
#include "platform/json.h"
#include "runtime/devices/headless_screen.h"
#include "runtime/devices/tween_engine.h"
#include "runtime/web/web_transport.h"
#include "tests/runtime/audio/audio_fixtures.h"
#include "tests/support/https/https_server.h"

namespace {

using TesmarGroup::AudioPlayer::AudioPlayer;
using TesmarGroup::AudioPlayer::DataSong;
using testkit::ScriptedResponse;

// One run of the application: its own engine, sound and web transport, the cache in `cacheFolder`.
struct AppRun {
  AppRun(const testkit::HttpsServer& server, const std::filesystem::path& cacheFolder)
      : transport({.caFile = server.caFile()}) {
    runtime::WebTransport::SetCurrent(&transport);
    tween::Tweening::Set(&tweens);
    // Each step of the world also pumps the transport, which lets downloads progress and their
    // callbacks arrive while a test waits by stepping.
    world.tw.world().AddPump([this] { transport.Pump(); });
    CacheData::CachePath = cacheFolder.string();
  }
  // Loads the music and steps until it arrives; the clip or null.
  std::shared_ptr<engine::AudioClip> LoadMusic(DataSong& song, std::vector<float>* progress = nullptr) {
    // A null clip is a valid answer, so a separate flag tells a failed load from one still
    // pending. The callbacks refer to these locals, which is why the function steps until the
    // answer before it returns.
    bool done = false;
    std::shared_ptr<engine::AudioClip> result;
    song.LoadMusic(
        [&](std::shared_ptr<engine::AudioClip> clip) {
          done = true;
          result = std::move(clip);
        },
        [&](float p) {
          if (progress) progress->push_back(p);
        });
    EXPECT_TRUE(world.tw.StepUntilAnswered([&] { return done; }));
    return result;
  }

  // Declared before the tween engine, which is built from this world.
  audiotest::AudioWorld world;
  runtime::TweenEngine tweens{world.tw.world()};
  runtime::WebTransport transport;
};

class DataSongTest : public ::testing::Test {
 protected:
  DataSongTest() {
    // A real encoded tone of 1.5 s, made afresh for each test, so decoding and length are checked
    // on genuine MPEG data.
    mp3 = audiotest::ReadBytes(audiotest::EncodeToneMp3(files.path(), "kolobok", {.seconds = 1.5, .rate = 22050}));
  }
  std::string Mp3() const { return {mp3.begin(), mp3.end()}; }
  // Gives a new record on each call with the same URL. Music loaded into one record is not in the
  // next, so a second load has to go through the cache or the server.
  DataSong Kolobok() const { return DataSong("Колобок", "Сказки", server.Url("/audio/kolobok.mp3")); }
  size_t RequestsFor(const std::string& path) const {
    size_t n = 0;
    for (auto& r : server.Requests()) n += r.path == path;
    return n;
  }

  audiotest::TempFolder files;
  audiotest::TempFolder cache;
  testkit::HttpsServer server;
  std::vector<uint8_t> mp3;
};

TEST_F(DataSongTest, ReadsItsRecordFromJsonAndIsItsMusic) {
  auto song = json::Deserialize<DataSong>(
      R"({"songName":"Репка","groupName":"Сказки","musicUrl":"https://c/repka.mp3","spriteUrl":"https://c/repka.png",)"
      R"("songText":"Посадил дед репку","youTubeUrl":"https://v/1","music":"ignored"})");
  ASSERT_TRUE(song);
  EXPECT_EQ(song->SongName(), "Репка");
  EXPECT_EQ(song->GroupName(), "Сказки");
  EXPECT_EQ(song->MusicUrl(), "https://c/repka.mp3");
  EXPECT_EQ(song->SpriteUrl(), "https://c/repka.png");
  EXPECT_EQ(song->SongText(), "Посадил дед репку");
  EXPECT_EQ(song->YouTubeUrl(), "https://v/1");
  // The "music" key in the JSON is not read into the record; with no clip loaded the duration
  // stays an empty string.
  EXPECT_EQ(song->Music(), nullptr);
  EXPECT_EQ(song->SongDuration(), "");

  // Equality rests on the music URL alone: another name and group still match, while the same name
  // and group with a different URL do not.
  EXPECT_EQ(*song, DataSong("other name", "", "https://c/repka.mp3"));
  EXPECT_FALSE(*song == DataSong("Репка", "Сказки", "https://c/repka2.mp3"));
}

TEST_F(DataSongTest, MusicIsDownloadedOnceCachedAndPlayedOfflineInTheNextRun) {
  server.Route("GET", "/audio/kolobok.mp3",
               {.status = 200,
                .body = Mp3(),
                .contentType = "audio/mpeg",
                .chunkSize = 4000,
                .chunkDelay = std::chrono::milliseconds(3)});
  {
    // The inner scope ends this run, with its world and transport, before the second one is set
    // up.
    AppRun run(server, cache.path());
    auto song = std::make_shared<DataSong>(Kolobok());
    EXPECT_FALSE(song->IsCachedMusic());
    int secondCaller = 0;
    std::vector<float> progress;
    // Two callers ask while the body is still arriving in delayed chunks. They must share one
    // request and each get the clip, so this one is counted once.
    song->LoadMusic([&](std::shared_ptr<engine::AudioClip> clip) { secondCaller += clip != nullptr; });
    EXPECT_TRUE(song->IsLoadingMusic());
    auto clip = run.LoadMusic(*song, &progress);  // waits for the load already running
    ASSERT_TRUE(clip);
    EXPECT_EQ(secondCaller, 1);
    EXPECT_EQ(clip->name(), "Колобок");  // what the trace calls it
    EXPECT_NEAR(clip->length(), 1.5, 0.1);
    // Formatted in whole seconds, so about 1.5 s reads as one.
    EXPECT_EQ(song->SongDuration(), "00:01");
    EXPECT_TRUE(song->IsCachedMusic());
    EXPECT_EQ(RequestsFor("/audio/kolobok.mp3"), 1u);
    // The very same clip object and an unchanged request count show that the record answers from
    // memory.
    EXPECT_EQ(run.LoadMusic(*song), clip);  // kept in the record
    EXPECT_EQ(RequestsFor("/audio/kolobok.mp3"), 1u);
  }
  const size_t before = server.RequestCount();
  // With the server stopped and the device offline, the cache folder is the one source left for
  // the fresh record below.
  server.Stop();
  {
    AppRun run(server, cache.path());
    run.world.tw.SetOnline(false);
    auto songs = std::vector{std::make_shared<DataSong>(Kolobok())};
    auto clip = run.LoadMusic(*songs[0]);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 1.5, 0.1);
    EXPECT_EQ(server.RequestCount(), before);

    std::vector<engine::AudioSourceEvent> events;
    run.world.system->AddSourceListener([&](const engine::AudioSourceEvent& e) { events.push_back(e); });
    AudioPlayer::Instance()->StartPlaylist(songs, 0);
    run.world.tw.StepFor(0.5);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().clip, "Колобок");
    // Half a second is less than the clip's 1.5 s, so the last event is still its start and not
    // its end.
    EXPECT_EQ(events.back().action, engine::AudioAction::Play);
    EXPECT_NEAR(events.back().length, clip->length(), 1e-9);
    EXPECT_GT(audiotest::Rms(run.world.output->samples()), 0.05);  // the tone is heard
  }
}

TEST_F(DataSongTest, AFailedAnswerGivesNothingCachesNothingAndIsTriedAgain) {
  struct Case {
    const char* name;
    ScriptedResponse response;
  };
  // An error status with a real MPEG body must not be decoded either.
  const std::vector<Case> cases = {
      {"error status with audio", {.status = 404, .body = Mp3(), .contentType = "audio/mpeg"}},
      {"server error page", {.status = 500, .body = "<html>oops</html>", .contentType = "text/html"}},
      {"portal page as 200", {.status = 200, .body = "<html>login</html>", .contentType = "text/html"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The position in the vector gives each case its own path, "/audio/0.mp3" and so on. All cases
    // share one cache folder, so a common URL would mix their cache entries and request counts.
    // The loop must iterate by reference for this address arithmetic to hold.
    const std::string path = "/audio/" + std::to_string(&c - cases.data()) + ".mp3";
    server.Route("GET", path, c.response);
    AppRun run(server, cache.path());
    DataSong song("Теремок", "", server.Url(path));
    EXPECT_EQ(run.LoadMusic(song), nullptr);
    EXPECT_FALSE(song.IsCachedMusic());
    EXPECT_FALSE(CacheData::Instance().Check(server.Url(path)));
    // The failure is not remembered: the same record asks the server again, which makes two
    // requests. This holds for the page sent with status 200 too, where the body and not the
    // status gives the failure away.
    EXPECT_EQ(run.LoadMusic(song), nullptr);
    EXPECT_EQ(RequestsFor(path), 2u);
  }
}

TEST_F(DataSongTest, APictureIsLoadedOnceAndCached) {
  runtime::HeadlessScreen screen;
  capture::RgbImage image;
  image.width = 4;
  image.height = 2;
  // Three bytes a pixel: 4 * 2 * 3 = 24 bytes of one even grey.
  image.pixels.assign(4 * 2 * 3, 200);
  const auto png = screen.EncodeToPNG(image);
  server.Route("GET", "/pictures/kolobok.png",
               {.status = 200, .body = std::string(png.begin(), png.end()), .contentType = "image/png"});
  server.Route("GET", "/pictures/missing.png", {.status = 404, .body = "no"});
  AppRun run(server, cache.path());

  DataSong song("Колобок", "", server.Url("/audio/kolobok.mp3"), server.Url("/pictures/kolobok.png"));
  const auto load = [&](DataSong& s) {
    bool done = false;
    engine::SpritePtr result;
    s.LoadSprite([&](engine::SpritePtr sprite) {
      done = true;
      result = std::move(sprite);
    });
    EXPECT_TRUE(run.world.tw.StepUntilAnswered([&] { return done; }));
    return result;
  };
  auto sprite = load(song);
  ASSERT_TRUE(sprite);
  ASSERT_TRUE(sprite->texture);
  EXPECT_EQ(sprite->pivot.x, 0.5f);
  EXPECT_TRUE(CustomCache::IsCached(song.SpriteUrl(), 0));
  // The same sprite object comes back and the server sees no second request, so the record keeps
  // the picture as it keeps its music.
  EXPECT_EQ(load(song), sprite);
  EXPECT_EQ(RequestsFor("/pictures/kolobok.png"), 1u);

  DataSong missing("Репка", "", "", server.Url("/pictures/missing.png"));
  EXPECT_EQ(load(missing), nullptr);
  EXPECT_FALSE(CustomCache::IsCached(missing.SpriteUrl(), 0));
  DataSong none("Теремок", "", "");
  EXPECT_EQ(load(none), nullptr);  // no URL: at once, with nothing
}

}  // namespace
