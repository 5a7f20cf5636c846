/*
 * Connects a view's controls to the shared AudioPlayer, and the player's events back to the view.
 * Button operations go straight to the player; texts and buttons change when the player reports a
 * new song or play state. OnEnable subscribes and draws the current song, OnDisable ends the
 * subscriptions, and LateUpdate polls the playback position every frame.
 */
#include "TesmarGroup.AudioPlayer/player_interface.h"

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "platform/engine/component_registry.h"

namespace TesmarGroup::AudioPlayer {

void PlayerInterface::ChangePlayState(bool value) { AudioPlayer::Instance()->SetIsPlayState(value); }
void PlayerInterface::NextSong() { AudioPlayer::Instance()->NextSong(); }
void PlayerInterface::PreviousSong() { AudioPlayer::Instance()->PreviousSong(); }

void PlayerInterface::OnEnable() {
  auto* player = AudioPlayer::Instance();
  _songSubscription = player->OnSongChange.Subscribe(this, [this](std::shared_ptr<DataSong> s) { ShowSong(s); });
  _stateSubscription = player->OnPlayStateChange.Subscribe(this, [this](bool p) { ShowPlayState(p); });
  if (playerSlider) {
    // Kept apart from playerSlider, a public field that may point to another slider by the time
    // OnDisable must unsubscribe from this one.
    _subscribedSlider = playerSlider;
    _releaseSubscription =
        playerSlider->OnDeselectSlider.Subscribe(this, [](float value) { AudioPlayer::Instance()->Rewind(value); });
  }
  // The subscriptions report later changes, so the song already chosen is drawn here; ShowSong
  // also sets the play and pause buttons.
  ShowSong(player->CurrentDataSong());
}

void PlayerInterface::OnDisable() {
  auto* player = AudioPlayer::Instance();
  player->OnSongChange.Unsubscribe(_songSubscription);
  player->OnPlayStateChange.Unsubscribe(_stateSubscription);
  if (auto* slider = _subscribedSlider.Get()) slider->OnDeselectSlider.Unsubscribe(_releaseSubscription);
  _subscribedSlider = nullptr;
}

void PlayerInterface::ShowSong(const std::shared_ptr<DataSong>& song) {
  // Without a song the texts, picture and buttons stay as they were.
  if (!song) return;
  if (songName) songName->text = song->SongName();
  if (groupName) groupName->text = song->GroupName();
  if (previewImage) {
    // The callback holds a handle to the image instead of this view, because the sprite may arrive
    // after either of them is gone.
    engine::Handle<engine::Image> image = previewImage;
    song->LoadSprite([image](engine::SpritePtr sprite) {
      if (auto* target = image.Get(); target && sprite) target->sprite = std::move(sprite);
    });
  }
  // Until the clip is loaded there is no length: the total stays empty rather than "00:00".
  if (maxTime) maxTime->text = song->SongDuration();
  if (songText) songText->text = song->SongText();
  ShowPlayState(AudioPlayer::Instance()->IsPlayState());
}

void PlayerInterface::ShowPlayState(bool playing) {
  // The visible button is the one that changes the state: while playing, btnPlay is hidden and
  // btnPause shown.
  if (btnPlay) btnPlay->SetActive(!playing);
  if (btnPause) btnPause->SetActive(playing);
}

void PlayerInterface::LateUpdate() {
  auto* player = AudioPlayer::Instance();
  // While the user holds the slider its value is left alone, or playback would pull it away. The
  // silent setter keeps this update from being reported as a user's change.
  if (playerSlider && !playerSlider->IsSelected()) playerSlider->SetValueWithoutNotify(player->ClipProgress());
  if (currentTime) currentTime->text = AudioPlayer::FormattingTime(static_cast<int>(player->ClipTime()));
}

}  // namespace TesmarGroup::AudioPlayer

namespace {

const engine::ComponentType& kPlayerInterface =
    engine::RegisterComponent<TesmarGroup::AudioPlayer::PlayerInterface>("TesmarGroup.AudioPlayer.PlayerInterface")
        .Field("songName", &TesmarGroup::AudioPlayer::PlayerInterface::songName)
        .Field("groupName", &TesmarGroup::AudioPlayer::PlayerInterface::groupName)
        .Field("currentTime", &TesmarGroup::AudioPlayer::PlayerInterface::currentTime)
        .Field("maxTime", &TesmarGroup::AudioPlayer::PlayerInterface::maxTime)
        .Field("songText", &TesmarGroup::AudioPlayer::PlayerInterface::songText)
        .Field("btnPlay", &TesmarGroup::AudioPlayer::PlayerInterface::btnPlay)
        .Field("btnPause", &TesmarGroup::AudioPlayer::PlayerInterface::btnPause)
        .Field("playerSlider", &TesmarGroup::AudioPlayer::PlayerInterface::playerSlider)
        .Field("previewImage", &TesmarGroup::AudioPlayer::PlayerInterface::previewImage)
        .Operation("ChangePlayState", &TesmarGroup::AudioPlayer::PlayerInterface::ChangePlayState)
        .Operation("NextSong", &TesmarGroup::AudioPlayer::PlayerInterface::NextSong)
        .Operation("PreviousSong", &TesmarGroup::AudioPlayer::PlayerInterface::PreviousSong);

}  // namespace
