// The full-screen and bottom players, their drags and the seek slider, and the favourite heart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "TesmarGroup.AudioPlayer/bottom_player/bottom_player.h"
#include "TesmarGroup.AudioPlayer/favorite_songs/favorite_toggle.h"
#include "TesmarGroup.AudioPlayer/full_screen_player/big_player.h"
#include "TesmarGroup.AudioPlayer/full_screen_player/drag_listener.h"
#include "TesmarGroup.AudioPlayer/full_screen_player/extended_slider.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/rect_transform.h"
#include "runtime/devices/tween_engine.h"
#include "tests/runtime/audio/audio_fixtures.h"

namespace {

using TesmarGroup::AudioPlayer::AudioPlayer;
using TesmarGroup::AudioPlayer::DataSong;
using TesmarGroup::AudioPlayer::SongList;
using TesmarGroup::AudioPlayer::BottomPlayer::BottomPlayer;
using TesmarGroup::AudioPlayer::FavoriteSongs::FavoriteToggle;
using TesmarGroup::AudioPlayer::FullScreenPlayer::BigPlayer;
using TesmarGroup::AudioPlayer::FullScreenPlayer::DragListener;
using TesmarGroup::AudioPlayer::FullScreenPlayer::ExtendedSlider;

// A point at `fraction` of the screen's height from the bottom.
engine::Vector2 AtHeight(float fraction) { return {540, fraction * static_cast<float>(engine::Screen::height())}; }

// Holds what the panel tests share: a world, the tween engine that runs the slides, and a helper
// panel whose drags are fed by hand. One pointer object is kept across calls so that a release
// happens where the last drag step left it.
class PlayerPanelsTest : public ::testing::Test {
 protected:
  PlayerPanelsTest() { tween::Tweening::Set(&tweens); }

  static SongList Songs(const std::vector<std::string>& names) {
    SongList list;
    for (auto& name : names) {
      auto song = std::make_shared<DataSong>(name, "", "https://content/" + name + ".mp3");
      // Five seconds outlast every stretch stepped in these tests, so song changes come from the
      // tests' own calls and not from a clip running out.
      song->SetMusic(audiotest::ConstantClip(5, 22050, 1, 0.2f, name));
      list.push_back(song);
    }
    return list;
  }

  // A full player on a panel, with a drag listener elsewhere (the bottom player's place).
  BigPlayer* NewBigPlayer() {
    auto* panel = engine::GameObject::Create("BigPlayer");
    auto* rect = panel->AddComponent<engine::RectTransform>();
    // Anchors from corner to corner make the panel as tall as its parent, so moving the pivot by 1
    // shifts it by one full height.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    auto* big = panel->AddComponent<BigPlayer>();
    big->canvasGroup = panel->AddComponent<engine::CanvasGroup>();
    listener = engine::GameObject::Create("Handle")->AddComponent<DragListener>();
    // The panel obeys a listener on another object, so drags and taps sent to the handle open and
    // close it even while the panel itself is inactive.
    big->dragListeners = {listener};
    big->onOpen.AddListener([this] { ++opens; });
    big->onClose.AddListener([this] { ++closes; });
    world.tw.Step();  // Start closes it
    return big;
  }
  void DragThrough(const std::vector<float>& heights) {
    // Marks the pointer as dragging and leaves the drag open after the last height; the panel
    // settles only when Release() is called.
    _pointer.dragging = true;
    for (float h : heights) {
      _pointer.position = AtHeight(h);
      listener->OnDrag(_pointer);
    }
  }
  void Release() { listener->OnEndDrag(_pointer); }

  audiotest::AudioWorld world;
  runtime::TweenEngine tweens{world.tw.world()};
  DragListener* listener = nullptr;
  int opens = 0;
  int closes = 0;

 private:
  engine::PointerEventData _pointer;
};

TEST_F(PlayerPanelsTest, TheFullPlayerStartsClosedAndOpensAsItsOpennessSays) {
  auto* big = NewBigPlayer();
  auto* rect = big->GetComponent<engine::RectTransform>();
  EXPECT_EQ(big->Procent(), 0.0f);
  EXPECT_FALSE(big->gameObject()->activeSelf());
  EXPECT_EQ(rect->pivot.y, 1.5f);
  EXPECT_EQ(big->canvasGroup->alpha, 0.0f);
  // The initial closing is not announced, so the counters start from zero for the steps below.
  EXPECT_EQ(opens + closes, 0);

  // The pivot is 1.5 minus the openness: 0 gives 1.5, 0.15 gives 1.35 and fully open gives 0.5.
  // The alpha runs ahead of it, 0.15 / 0.3 = 0.5, and is full long before the panel has arrived.
  big->Open(0.15f);
  EXPECT_TRUE(big->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(big->canvasGroup->alpha, 0.5f);  // fades in over the first third
  EXPECT_FLOAT_EQ(rect->pivot.y, 1.35f);

  big->Show(false);  // over its duration
  // A single frame falls inside the animation, so the openness is strictly between its ends.
  world.tw.Step();
  EXPECT_GT(big->Procent(), 0.0f);
  EXPECT_LT(big->Procent(), 1.0f);
  world.tw.StepFor(0.2);
  EXPECT_EQ(big->Procent(), 1.0f);
  EXPECT_FLOAT_EQ(rect->pivot.y, 0.5f);
  EXPECT_EQ(big->canvasGroup->alpha, 1.0f);
  EXPECT_EQ(opens, 1);
  big->Show(true);
  EXPECT_EQ(opens, 1);  // already open

  // With true the change is immediate: the callback has fired and the object is inactive without a
  // frame being stepped.
  big->Hide(true);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(big->gameObject()->activeSelf());
}

TEST_F(PlayerPanelsTest, ADragFollowsTheFingerAndTheReleaseOpensOrCloses) {
  struct Case {
    const char* name;
    std::vector<float> path;
    float settled;
  };
  // Both the last direction and the height at release decide. Going down, 0.5 still closes and 0.6
  // opens; going up, even 0.2 opens, although it is far below half.
  const std::vector<Case> cases = {
      {"moving down, let go at half: closes", {0.9f, 0.7f, 0.5f}, 0},
      {"moving down, let go above half: opens", {0.9f, 0.7f, 0.6f}, 1},
      {"moving up from low: opens", {0.1f, 0.2f}, 1},
      {"down to the bottom: closes", {0.6f, 0.3f, 0.0f}, 0},
  };
  auto* big = NewBigPlayer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts fully open, since the case before may have left the panel closed and
    // inactive.
    big->Show(true);
    DragThrough(c.path);
    // Checked before the release: while held, the openness equals the finger's height as a
    // fraction of the screen, with no animation in between.
    EXPECT_FLOAT_EQ(big->Procent(), c.path.back()) << "the panel follows the finger";
    Release();
    world.tw.StepFor(0.3);
    EXPECT_EQ(big->Procent(), c.settled);
    EXPECT_EQ(big->gameObject()->activeSelf(), c.settled == 1);
  }

  // A tap opens it; the release that ends a drag is no tap.
  big->Hide(true);
  engine::PointerEventData tap;
  listener->OnPointerClick(tap);
  world.tw.StepFor(0.3);
  EXPECT_EQ(big->Procent(), 1.0f);
  big->Hide(true);
  // The dragging flag alone separates this click from the tap above, which opened the panel.
  tap.dragging = true;
  listener->OnPointerClick(tap);
  world.tw.StepFor(0.3);
  EXPECT_EQ(big->Procent(), 0.0f);
}

TEST_F(PlayerPanelsTest, TheBottomPlayerSlidesInAtTheFirstSongOnly) {
  auto* panel = engine::GameObject::Create("BottomPlayer");
  auto* rect = panel->AddComponent<engine::RectTransform>();
  auto* bottom = panel->AddComponent<BottomPlayer>();
  std::vector<float> progress;
  bottom->animationProgress.AddListener([&](float p) { progress.push_back(p); });
  world.tw.Step();
  EXPECT_EQ(rect->pivot.y, 1.0f);  // hidden below the edge
  // The first frame reports the hidden position once. This entry is index 0, so index 1 below is
  // the first value of the slide itself.
  ASSERT_EQ(progress, std::vector<float>{0.0f});

  auto* player = AudioPlayer::Instance();
  player->StartPlaylist(Songs({"a", "b"}), 0);
  world.tw.StepFor(0.3);
  EXPECT_EQ(rect->pivot.y, 0.0f);
  ASSERT_GT(progress.size(), 3u);  // every step of the slide
  EXPECT_GT(progress[1], 0.0f);
  EXPECT_LT(progress[1], 1.0f);
  EXPECT_EQ(progress.back(), 1.0f);

  progress.clear();
  player->NextSong();
  world.tw.StepFor(0.3);
  EXPECT_TRUE(progress.empty()) << "shown already: no second slide";

  bottom->Hide(true);
  // After an explicit hide the next song brings the panel back. What suppresses a slide is being
  // shown already, not having slid in once before. With two songs this call wraps round to "a".
  player->NextSong();
  world.tw.StepFor(0.3);
  EXPECT_EQ(rect->pivot.y, 0.0f);
}

TEST_F(PlayerPanelsTest, TheSliderFollowsTheFingerAndSaysWhenItIsTakenAndLetGo) {
  auto* object = engine::GameObject::Create("Slider");
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->anchorMin = {0, 0.5f};
  rect->anchorMax = {1, 0.5f};
  rect->sizeDelta = {-80, 60};  // 1000 wide, centred on the 1080 screen
  auto* slider = object->AddComponent<ExtendedSlider>();
  std::vector<float> selected, deselected;
  slider->OnSelectSlider.Subscribe([&](float v) { selected.push_back(v); });
  slider->OnDeselectSlider.Subscribe([&](float v) { deselected.push_back(v); });

  const float y = static_cast<float>(engine::Screen::height()) / 2;
  engine::PointerEventData pointer;
  // The slider spans x from 40 to 1040, so 290 gives (290 - 40) / 1000 = 0.25 and the middle, 540,
  // gives 0.5.
  pointer.position = {290, y};
  slider->OnPointerDown(pointer);
  EXPECT_TRUE(slider->IsSelected());
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_NEAR(selected[0], 0.25f, 1e-3);
  pointer.position = {2000, y};  // beyond the end
  slider->OnDrag(pointer);
  EXPECT_EQ(slider->value(), 1.0f);
  pointer.position = {540, y};
  // The release reads the pointer once more: the reported value is 0.5 from the new position, not
  // the 1.0 left by the drag.
  slider->OnPointerUp(pointer);
  EXPECT_FALSE(slider->IsSelected());
  ASSERT_EQ(deselected.size(), 1u);
  EXPECT_NEAR(deselected[0], 0.5f, 1e-3);
  slider->OnPointerUp(pointer);  // not held: nothing
  EXPECT_EQ(deselected.size(), 1u);
}

TEST_F(PlayerPanelsTest, TheHeartKeepsEachTalesMarkAndShowsItAgain) {
  auto* object = engine::GameObject::Create("Favorite");
  // Inactive until both indicators are assigned, so that the heart finds them when it is switched
  // on.
  object->SetActive(false);
  auto* toggle = object->AddComponent<engine::Toggle>();
  auto* heart = object->AddComponent<FavoriteToggle>();
  heart->fullIndicator = engine::GameObject::Create("Full", object);
  heart->emptyIndicator = engine::GameObject::Create("Empty", object);
  object->SetActive(true);

  auto* player = AudioPlayer::Instance();
  const auto songs = Songs({"Колобок", "Репка"});
  player->StartPlaylist(songs, 0);
  EXPECT_FALSE(heart->IsFavorite());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Колобок_favorite")) << "showing a mark writes nothing";
  EXPECT_TRUE(heart->emptyIndicator->activeSelf());

  // Goes through the toggle component as a tap would, and the heart stores the mark under the
  // song's name followed by "_favorite".
  toggle->Click();  // the user's tap
  EXPECT_TRUE(heart->IsFavorite());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Колобок_favorite"), 1);
  EXPECT_TRUE(heart->fullIndicator->activeSelf());
  EXPECT_FALSE(heart->emptyIndicator->activeSelf());

  // Showing the next song's mark switches the toggle off. That must not pass for a tap, or a mark
  // would be written although nobody touched the heart; the first tale's stored 1 has to survive.
  player->NextSong();
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(heart->IsFavorite());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Колобок_favorite"), 1);

  // Hidden while the song changes, it shows the right mark when it comes back.
  object->SetActive(false);
  // The heart is inactive during this change, so the right mark can only come from reading the
  // current song again on activation.
  player->PreviousSong();
  object->SetActive(true);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(heart->fullIndicator->activeSelf());
  // Flips the mark from code: the stored 1 becomes 0.
  heart->Toggle();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Колобок_favorite"), 0);
}

}  // namespace
