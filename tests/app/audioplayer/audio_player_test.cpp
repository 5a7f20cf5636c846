/*
 * Drives the shared AudioPlayer on a stepped clock and reads back what it did from recorded source
 * events, song changes, log text and mixed samples. The fixture subscribes its listeners before a
 * test body runs; a test then starts a playlist, steps past the fade that precedes the sound, and
 * compares the player's own state with those records. Songs are generated clips with made-up URLs,
 * so nothing is downloaded. Later tests cover time formatting, a player view wired to labels,
 * buttons and a slider, and a wrapper around a separate effect source.
 */
#include "TesmarGroup.AudioPlayer/audio_player.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TesmarGroup.AudioPlayer/audio_wrapper.h"
#include "TesmarGroup.AudioPlayer/player_interface.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "runtime/devices/tween_engine.h"
#include "tests/runtime/audio/audio_fixtures.h"

namespace {

using TesmarGroup::AudioPlayer::AudioPlayer;
using TesmarGroup::AudioPlayer::DataSong;
using TesmarGroup::AudioPlayer::EndSongBehaviourEnum;
using TesmarGroup::AudioPlayer::SongList;

constexpr int kRate = 22050;

// Members are initialised in declaration order, so the world exists before the tween engine that
// is built from it, and the record lists exist before the constructor body subscribes listeners
// that append to them.
class AudioPlayerTest : public ::testing::Test {
 protected:
  AudioPlayerTest() {
    tween::Tweening::Set(&tweens);
    world.system->AddSourceListener([this](const engine::AudioSourceEvent& e) { events.push_back(e); });
    // The log listener has to be in place before Instance() is called: the message about the
    // created source is already expected in the log before any frame is stepped.
    engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
    player = AudioPlayer::Instance();
    // A null song is recorded as an empty string, so the number of entries still equals the number
    // of notifications.
    player->OnSongChange.Subscribe([this](std::shared_ptr<DataSong> s) { changes.push_back(s ? s->SongName() : ""); });
  }

  // Songs of the given lengths named a, b, c...; a length of 0 is a song whose music is not loaded.
  static SongList Songs(const std::vector<double>& seconds) {
    SongList list;
    for (size_t i = 0; i < seconds.size(); ++i) {
      // Index 0 gives "a", index 1 gives "b", and the URL follows from the name. Two lists built
      // separately from the same lengths therefore hold equal songs, which the toggle test relies
      // on.
      const std::string name(1, static_cast<char>('a' + i));
      auto song = std::make_shared<DataSong>(name, "group", "https://content/" + name + ".mp3");
      if (seconds[i] > 0) song->SetMusic(audiotest::ConstantClip(seconds[i], kRate, 1, 0.5f, name));
      list.push_back(song);
    }
    return list;
  }

  std::vector<const engine::AudioSourceEvent*> EventsOf(engine::AudioAction action) const {
    // The pointers lead into the events vector, which may reallocate when another event arrives.
    // Use the result before stepping the clock or calling the player again, and ask anew
    // afterwards.
    std::vector<const engine::AudioSourceEvent*> found;
    for (auto& e : events)
      if (e.action == action) found.push_back(&e);
    return found;
  }

  // Mixed samples (interleaved stereo) from output frame `from` on.
  std::vector<int16_t> MixedSince(int64_t from) const {
    const auto& s = world.output->samples();
    // One stereo frame is two samples, so frame 100 starts at sample 200. The frame must not lie
    // beyond what has been mixed; the current frame count gives an empty vector until the clock
    // moves on.
    return {s.begin() + from * 2, s.end()};
  }

  audiotest::AudioWorld world;
  runtime::TweenEngine tweens{world.tw.world()};
  AudioPlayer* player = nullptr;
  std::vector<engine::AudioSourceEvent> events;
  std::vector<std::string> changes;
  std::vector<std::string> log;
};

TEST_F(AudioPlayerTest, ThePlayerMakesItsOwnSourceAndSurvivesSceneLoads) {
  ASSERT_NE(player->source, nullptr);
  EXPECT_EQ(player->source->gameObject(), player->gameObject());
  EXPECT_NE(std::find(log.begin(), log.end(), "Audio source is empty, created on AudioPlayer gameObject"), log.end());

  player->StartPlaylist(Songs({2.0}), 0);
  world.tw.StepFor(0.3);
  ASSERT_TRUE(player->source->isPlaying());
  world.tw.LoadEmptyScene("Other");
  // The same pointer after the scene load shows that the player object was kept, not made again,
  // and the source is still playing the same song.
  EXPECT_EQ(AudioPlayer::Instance(), player);
  EXPECT_TRUE(player->source->isPlaying());
  const double before = player->ClipTime();
  // Six frames make 0.1 s, so the clock runs at 60 frames a second and the clip time advances with
  // it across the scene change.
  world.tw.Step(6);
  EXPECT_NEAR(player->ClipTime() - before, 0.1, 1e-9);
}

TEST_F(AudioPlayerTest, APlaylistPlaysItsSongsInTurnEachToItsEndAndWraps) {
  // Lengths that no frame boundary meets: each clip ends inside a frame.
  const auto songs = Songs({0.4137, 0.2711, 0.3001});
  player->StartPlaylist(songs, 0);
  EXPECT_TRUE(player->IsPlayState());
  EXPECT_FALSE(player->source->isPlaying());  // the fade comes first
  // Long enough for the fade to finish, yet shorter than the first clip, so exactly one Play event
  // exists at this point.
  world.tw.StepFor(0.2);
  ASSERT_TRUE(player->source->isPlaying());
  ASSERT_EQ(EventsOf(engine::AudioAction::Play).size(), 1u);
  EXPECT_EQ(EventsOf(engine::AudioAction::Play)[0]->clip, "a");

  const double t0 = player->ClipTime();
  world.tw.Step(3);
  EXPECT_NEAR(player->ClipTime() - t0, 0.05, 1e-9);  // three frames of the clock
  EXPECT_NEAR(player->ClipProgress(), player->ClipTime() / songs[0]->Music()->length(), 1e-6);

  // The fourth change is the wrap back to the first song. The clips last 0.9849 s together, so the
  // limit of 300 frames, 5 s, leaves ample room for the fades between them.
  ASSERT_TRUE(world.tw.StepUntil([&] { return changes.size() == 4; }, 300));
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "b", "c", "a"}));
  const auto ends = EventsOf(engine::AudioAction::End);
  // Three ends against four changes: the fourth entry marks the first song selected again, which
  // has not played out yet.
  ASSERT_EQ(ends.size(), 3u);
  for (size_t i = 0; i < ends.size(); ++i) {
    EXPECT_EQ(ends[i]->clip, std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(ends[i]->position, ends[i]->length);  // played out: the position rests at the end
  }
  EXPECT_EQ(player->CurrentIndex(), 0);
  world.tw.StepFor(0.2);
  EXPECT_TRUE(player->source->isPlaying());
  EXPECT_GT(audiotest::Rms(world.output->samples()), 0.1);
}

TEST_F(AudioPlayerTest, RepeatStartsTheSameSongAgainFromTheStart) {
  int behaviourChanges = 0;
  player->OnEndSongBehaviourChange.Subscribe([&](EndSongBehaviourEnum) { ++behaviourChanges; });
  player->SetEndSongBehaviour(EndSongBehaviourEnum::Repeat);
  // Setting the value it already has must not notify again, hence one change after two calls.
  player->SetEndSongBehaviour(EndSongBehaviourEnum::Repeat);
  EXPECT_EQ(behaviourChanges, 1);

  player->StartPlaylist(Songs({0.3, 0.3}), 0);
  // A repeat counts as a song change even though the index stays the same, so listeners hear "a"
  // twice.
  ASSERT_TRUE(world.tw.StepUntil([&] { return changes.size() == 2; }, 120));
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(player->CurrentIndex(), 0);
  // A time near zero proves a restart; a clip merely left at its end would read about 0.3.
  EXPECT_LT(player->ClipTime(), 0.05);
  world.tw.StepFor(0.2);
  EXPECT_TRUE(player->source->isPlaying());
  EXPECT_GT(player->ClipTime(), 0.0);
}

TEST_F(AudioPlayerTest, PauseFadesOutAndHoldsThePositionAndSeekMovesIt) {
  player->StartPlaylist(Songs({2.0}), 0);
  world.tw.StepFor(0.3);
  player->SetIsPlayState(false);
  EXPECT_FALSE(player->IsPlayState());  // at once, before the fade
  // Three frames, 0.05 s, land inside the fade-out: the play state is already false while the
  // source still sounds at a partial volume.
  world.tw.Step(3);
  EXPECT_TRUE(player->source->isPlaying());
  EXPECT_GT(player->source->volume(), 0.0f);
  EXPECT_LT(player->source->volume(), 1.0f);
  world.tw.StepFor(0.15);
  ASSERT_TRUE(player->source->isPaused());
  ASSERT_EQ(EventsOf(engine::AudioAction::Pause).size(), 1u);

  const double at = player->ClipTime();
  // Taken once the source is paused, so the samples mixed after this frame must be pure silence,
  // with no tail of the fade among them.
  const int64_t silentFrom = world.output->frames();
  world.tw.StepFor(0.5);
  EXPECT_EQ(player->ClipTime(), at);
  EXPECT_EQ(audiotest::Rms(MixedSince(silentFrom)), 0.0);

  // Rewind takes a fraction of the clip, not seconds: 0.75 of 2.0 s is 1.5 s. It works while
  // paused, and resuming later continues from the new position.
  player->Rewind(0.75f);
  EXPECT_DOUBLE_EQ(player->ClipTime(), 1.5);
  EXPECT_NEAR(player->ClipProgress(), 0.75f, 1e-6);
  ASSERT_FALSE(EventsOf(engine::AudioAction::Seek).empty());
  EXPECT_DOUBLE_EQ(EventsOf(engine::AudioAction::Seek).back()->position, 1.5);

  player->SetIsPlayState(true);
  world.tw.StepFor(0.2);
  ASSERT_TRUE(player->source->isPlaying());
  EXPECT_GT(player->ClipTime(), 1.5);
  const int64_t heardFrom = world.output->frames();
  world.tw.StepFor(0.1);
  EXPECT_GT(audiotest::Rms(MixedSince(heardFrom)), 0.1);
}

TEST_F(AudioPlayerTest, SeekingToTheEndEndsTheSong) {
  player->StartPlaylist(Songs({1.0, 1.0}), 0);
  world.tw.StepFor(0.2);
  // No frame is stepped between the seek and the checks, so the move to the next song happens
  // within the call itself.
  player->Rewind(2.0f);  // clamped to the end
  EXPECT_EQ(player->CurrentIndex(), 1);
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "b"}));
}

TEST_F(AudioPlayerTest, TheIndexWrapsBothWays) {
  struct Case {
    int from;
    int set;  // INT_MIN: previous, INT_MAX: next
    int expected;
  };
  // With three songs an index is reduced modulo 3 to a non-negative result: -4 becomes 2, -3
  // becomes 0 and 7 becomes 1. The two extreme int values serve as markers here and never reach
  // SetCurrentIndex.
  for (const Case c : {Case{0, INT_MIN, 2}, Case{2, INT_MAX, 0}, Case{1, INT_MAX, 2}, Case{1, INT_MIN, 0},
                       Case{0, -4, 2}, Case{0, -3, 0}, Case{0, 7, 1}}) {
    // The lists compare equal from round to round. When a round starts at the index the last one
    // ended on, as the second does at 2, this call toggles the play state instead of selecting a
    // song; the index is right either way.
    player->StartPlaylist(Songs({1, 1, 1}), c.from);
    if (c.set == INT_MIN)
      player->PreviousSong();
    else if (c.set == INT_MAX)
      player->NextSong();
    else
      player->SetCurrentIndex(c.set);
    EXPECT_EQ(player->CurrentIndex(), c.expected) << "from " << c.from << " by " << c.set;
    EXPECT_EQ(player->CurrentDataSong()->SongName(), std::string(1, static_cast<char>('a' + c.expected)));
  }
}

TEST_F(AudioPlayerTest, MovingWithoutSongsDoesNothing) {
  // The first round has no playlist at all, the second an empty one. The order matters because the
  // empty playlist stays set once given.
  for (bool emptyList : {false, true}) {
    if (emptyList) player->SetPlaylist(SongList{});
    player->NextSong();
    player->PreviousSong();
    player->EndSong();
    player->Rewind(0.5f);
    player->UpdateProgress();
    EXPECT_EQ(player->CurrentIndex(), 0);
    EXPECT_FALSE(player->IsPlayState());
    EXPECT_EQ(player->CurrentDataSong(), nullptr);
    EXPECT_EQ(player->CurrentClip(), nullptr);
    EXPECT_TRUE(changes.empty());
  }
}

TEST_F(AudioPlayerTest, StartingAPlaylistChecksItsArgumentsAndTogglesTheSameSong) {
  // The message is matched as a substring. A call that does not throw is reported as a failure,
  // and an exception of another type leaves the lambda and fails the test.
  const auto expectError = [&](const SongList& list, int index, const std::string& message) {
    try {
      player->StartPlaylist(list, index);
      ADD_FAILURE() << "no error for " << message;
    } catch (const std::invalid_argument& e) { EXPECT_NE(std::string(e.what()).find(message), std::string::npos); }
  };
  expectError({}, 0, "Empty playlist");
  // A negative index is refused here, although SetCurrentIndex wraps one. Both refusals happen
  // before the player takes the list, so no playlist is stored and no change is announced.
  expectError(Songs({1}), -1, "Negative song index");
  EXPECT_FALSE(player->Playlist().has_value());
  EXPECT_TRUE(changes.empty());

  int playlistChanges = 0;
  player->OnPlaylistChange.Subscribe([&](const std::optional<SongList>&) { ++playlistChanges; });
  std::vector<bool> states;
  player->OnPlayStateChange.Subscribe([&](bool p) { states.push_back(p); });

  player->StartPlaylist(Songs({1, 1}), 1);
  // The same songs as other records: the same playlist. Its current song pauses, then resumes.
  player->StartPlaylist(Songs({1, 1}), 1);
  player->StartPlaylist(Songs({1, 1}), 1);
  EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
  // Same playlist, other index: the song changes from "b" to "a" but the playlist notification
  // stays at one. The pause and resume above added no song change either.
  player->StartPlaylist(Songs({1, 1}), 0);
  EXPECT_EQ(playlistChanges, 1);
  EXPECT_EQ(changes, (std::vector<std::string>{"b", "a"}));
  player->StartPlaylist(Songs({1, 1, 1}), 0);  // longer: another playlist
  EXPECT_EQ(playlistChanges, 2);
}

TEST_F(AudioPlayerTest, ASongWithoutMusicIsSelectedButNeverEnds) {
  player->StartPlaylist(Songs({0, 1}), 0);
  // A whole second passes without the player moving on: a missing clip is not taken for a finished
  // one. Progress reads 0 rather than dividing by a length that does not exist.
  world.tw.StepFor(1.0);
  EXPECT_EQ(player->CurrentIndex(), 0);
  EXPECT_EQ(player->ClipProgress(), 0.0f);
  EXPECT_EQ(changes, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(EventsOf(engine::AudioAction::Play).empty());
}

TEST(FormattingTime, WholeMinutesAndSeconds) {
  // Minutes are padded to two digits but never roll over into hours: 6001 is 100 * 60 + 1 and
  // gives "100:01".
  for (auto [seconds, text] : std::vector<std::pair<int, std::string>>{
           {0, "00:00"}, {59, "00:59"}, {61, "01:01"}, {75, "01:15"}, {3600, "60:00"}, {6001, "100:01"}})
    EXPECT_EQ(AudioPlayer::FormattingTime(seconds), text);
}

TEST_F(AudioPlayerTest, APlayerViewShowsTheSongTheStateAndTheProgress) {
  auto* go = engine::GameObject::Create("Player");
  // Kept inactive while the labels, buttons and slider are assigned, so that activation finds the
  // view fully wired.
  go->SetActive(false);
  auto* view = go->AddComponent<TesmarGroup::AudioPlayer::PlayerInterface>();
  view->songName = engine::GameObject::Create("Name", go)->AddComponent<engine::Text>();
  view->maxTime = engine::GameObject::Create("Max", go)->AddComponent<engine::Text>();
  view->currentTime = engine::GameObject::Create("Now", go)->AddComponent<engine::Text>();
  view->btnPlay = engine::GameObject::Create("Play", go);
  view->btnPause = engine::GameObject::Create("Pause", go);
  view->playerSlider = engine::GameObject::Create("Slider", go)
                           ->AddComponent<TesmarGroup::AudioPlayer::FullScreenPlayer::ExtendedSlider>();
  go->SetActive(true);

  player->StartPlaylist(Songs({75.5, 1}), 0);
  EXPECT_EQ(view->songName->text, "a");
  // The fraction is dropped, not rounded: 75.5 s shows as 75 s, one minute and fifteen.
  EXPECT_EQ(view->maxTime->text, "01:15");
  EXPECT_TRUE(view->btnPause->activeSelf());
  EXPECT_FALSE(view->btnPlay->activeSelf());
  world.tw.StepFor(2.5);
  EXPECT_EQ(view->currentTime->text, "00:02");
  EXPECT_NEAR(view->playerSlider->value(), player->ClipProgress(), 1e-6);

  // Held, the slider stays where the finger is; released, the player seeks there.
  engine::PointerEventData pointer;
  view->playerSlider->OnPointerDown(pointer);
  view->playerSlider->SetValueWithoutNotify(0.5f);
  // Without the hold these frames would pull the slider back to the real progress, roughly 2.5 /
  // 75.5 or 0.03.
  world.tw.Step(2);
  EXPECT_EQ(view->playerSlider->value(), 0.5f);
  view->playerSlider->OnPointerUp(pointer);
  EXPECT_NEAR(player->ClipTime(), 0.5 * 75.5, 1e-3);

  view->ChangePlayState(false);
  EXPECT_TRUE(view->btnPlay->activeSelf());
  EXPECT_FALSE(view->btnPause->activeSelf());
  go->SetActive(false);
  // The song moves on to "b", but the inactive view keeps its old label.
  player->NextSong();  // no longer shown
  EXPECT_EQ(view->songName->text, "a");
}

TEST_F(AudioPlayerTest, AnEffectPlaysItsClipOrSwitchesToAnother) {
  auto* go = engine::GameObject::Create("Effect");
  auto* source = go->AddComponent<engine::AudioSource>();
  auto click = audiotest::ConstantClip(1.0, kRate, 1, 0.5f, "click");
  // The clip is set before the wrapper is added, and the wrapper reports it as its current clip
  // from the start.
  source->set_clip(click);
  auto* effect = go->AddComponent<TesmarGroup::AudioPlayer::AudioWrapper>();
  EXPECT_EQ(effect->currentClip(), click);

  effect->Play();
  world.tw.StepFor(0.2);
  const double t = source->time();
  effect->Play(click);  // the same clip goes on
  EXPECT_EQ(source->time(), t);

  auto chime = audiotest::ConstantClip(1.0, kRate, 1, 0.5f, "chime");
  effect->Play(chime);
  EXPECT_EQ(source->clip(), chime);
  EXPECT_EQ(effect->currentClip(), chime);
  EXPECT_TRUE(source->isPlaying());
  // Switching starts the new clip at once from zero, whereas playing the current clip again left
  // its time untouched.
  EXPECT_EQ(source->time(), 0.0);
}

}  // namespace
