/*
 * Shows one song and moves it between download, loading and playable, with the record's clip as
 * the deciding state. Initialize fills in texts and picture, and SetupButtons picks the buttons;
 * DownloadAudio starts a load whose callback returns to SetupButtons, so success and failure are
 * shown by the same code. The shared player reports its play state, which switches the play and
 * pause buttons, and Play hands that player a playlist of ready songs.
 */
#include "TesmarGroup.AudioPlayer/menu/song_behaviour.h"

#include <algorithm>

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::AudioPlayer::Menu {

void SongBehaviour::Awake() {
  // Shows a record that content has already set; with none, the entry stays as it is until
  // Initialize brings one.
  Initialize(_dataSong);
  // Tied to this entry: it ends when the entry goes.
  AudioPlayer::Instance()->OnPlayStateChange.Subscribe(this, [this](bool p) { ChangePlayButtonHandler(p); });
}

void SongBehaviour::Initialize(std::shared_ptr<DataSong> dataSong) {
  // A later call ignores its argument but still refreshes the view from the record already held.
  if (!_dataSong) _dataSong = std::move(dataSong);
  if (!_dataSong) return;
  SetupInfo();
  SetupButtons();
}

void SongBehaviour::SetupInfo() {
  if (!_dataSong) return;
  if (songName) songName->text = _dataSong->SongName();
  if (groupName) groupName->text = _dataSong->GroupName();
  if (songDuration) songDuration->text = _dataSong->SongDuration();
  // The callback holds a handle to the image, so a picture that arrives after the image has gone
  // is dropped. A null sprite leaves the present picture.
  engine::Handle<engine::Image> image = previewImage;
  _dataSong->LoadSprite([image](engine::SpritePtr sprite) {
    if (auto* target = image.Get(); target && sprite) target->sprite = std::move(sprite);
  });
}

void SongBehaviour::SetupButtons() {
  if (!_dataSong) {
    if (buttons) buttons->SetState(PlayerButtonState::Load);
    return;
  }
  if (_dataSong->Music()) {
    if (buttons) buttons->SetState(PlayerButtonState::Player);
  } else {
    if (buttons) buttons->SetState(PlayerButtonState::Download);
    // The load's callback comes back into this method. After a failed load there is still no clip,
    // and without the flag a file that remains cached would be loaded again without end.
    if (!_triedCache && _dataSong->IsCachedMusic()) {
      _triedCache = true;
      DownloadAudio();  // read from the cached file at once
    }
  }
  // The length is known only once the clip is there, so the text is set again after each load.
  if (songDuration) songDuration->text = _dataSong->SongDuration();
  ChangePlayButtonHandler(AudioPlayer::Instance()->IsPlayState());
}

void SongBehaviour::DownloadAudio() {
  if (!_dataSong) return;
  _triedCache = true;
  if (buttons) buttons->SetState(PlayerButtonState::Load);
  engine::Handle<SongBehaviour> self(this);
  _dataSong->LoadMusic(
      [self](std::shared_ptr<engine::AudioClip>) {
        if (auto* entry = self.Get()) entry->SetupButtons();
      },
      [self](float p) {
        if (auto* entry = self.Get()) entry->LoadingProgress(p);
      });
}

void SongBehaviour::Play() {
  if (!IsAvailableSong()) {
    // A press while the load runs is dropped, so it neither starts nor queues another request.
    if (_dataSong && !_dataSong->IsLoadingMusic()) DownloadAudio();
    return;
  }
  SongList playlist;
  auto* parent = gameObject()->parent();
  const auto entries = parent ? parent->GetComponentsInChildren<IDataSong>() : std::vector<IDataSong*>{this};
  // Songs without a clip are left out, so a position here can differ from the one on screen: with
  // A, B and C listed and B not ready, playing C starts a playlist of two at index 1.
  for (IDataSong* entry : entries)
    if (entry->IsAvailableSong()) playlist.push_back(entry->GetDataSong());
  // Compared by music address, so of two entries with the same address the first one's position is
  // used.
  const auto at = std::find_if(playlist.begin(), playlist.end(), [this](const auto& s) { return *s == *_dataSong; });
  if (at == playlist.end()) return;  // an entry outside its list's parent
  AudioPlayer::Instance()->StartPlaylist(playlist, static_cast<int>(at - playlist.begin()));
}

void SongBehaviour::Pause() { AudioPlayer::Instance()->SetIsPlayState(false); }

void SongBehaviour::LoadingProgress(float downloadProgress) {
  if (progressImage) progressImage->fillAmount = downloadProgress;
}

// By the music: a list read again holds new records of the same songs.
void SongBehaviour::ChangePlayButtonHandler(bool value) {
  const auto current = AudioPlayer::Instance()->CurrentDataSong();
  // Only an entry holding the current song follows the player's state; others show their play
  // button even while it plays.
  ChangeToPlayUI(current && _dataSong && *current == *_dataSong ? value : false);
}

void SongBehaviour::ChangeToPlayUI(bool value) {
  if (playButton) playButton->SetActive(!value);
  if (pauseButton) pauseButton->SetActive(value);
}

}  // namespace TesmarGroup::AudioPlayer::Menu

namespace {

using TesmarGroup::AudioPlayer::Menu::SongBehaviour;

// Content writes _dataSong through SetDataSong, which gives the entry a record of its own.
const engine::ComponentType& kSongBehaviour =
    engine::RegisterComponent<SongBehaviour>("TesmarGroup.AudioPlayer.Menu.SongBehaviour")
        .Field("previewImage", &SongBehaviour::previewImage)
        .Field("songName", &SongBehaviour::songName)
        .Field("groupName", &SongBehaviour::groupName)
        .Field("songDuration", &SongBehaviour::songDuration)
        .Field("progressImage", &SongBehaviour::progressImage)
        .Field("buttons", &SongBehaviour::buttons)
        .Field("playButton", &SongBehaviour::playButton)
        .Field("pauseButton", &SongBehaviour::pauseButton)
        .Property("_dataSong", &SongBehaviour::SetDataSong)
        .Operation("DownloadAudio", &SongBehaviour::DownloadAudio)
        .Operation("Play", &SongBehaviour::Play)
        .Operation("Pause", &SongBehaviour::Pause);

}  // namespace
