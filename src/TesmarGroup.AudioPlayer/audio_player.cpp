/*
 * Plays a playlist through one audio source and tells listeners about each change through events.
 * Song changes go through SetCurrentIndex, which loads the clip into the source, rewinds it and
 * hands over to SetIsPlayState for the fade. LateUpdate polls the source for progress, and a
 * finished clip leads by way of EndSong back to SetCurrentIndex, which closes the loop.
 */
#include "TesmarGroup.AudioPlayer/audio_player.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::AudioPlayer {

void AudioPlayer::OnAwake() {
  if (!source) source = gameObject()->GetComponent<engine::AudioSource>();
  if (!source) {
    engine::Debug::LogWarning("Audio source is empty, created on AudioPlayer gameObject");
    source = gameObject()->AddComponent<engine::AudioSource>();
  }
}

// Leaves the index and the source's clip as they are; StartPlaylist selects a song right
// afterwards.
void AudioPlayer::SetPlaylist(std::optional<SongList> playlist) {
  _playlist = std::move(playlist);
  OnPlaylistChange.Invoke(_playlist);
}

std::shared_ptr<DataSong> AudioPlayer::CurrentDataSong() const {
  if (!_playlist || _playlist->empty()) return nullptr;
  // The modulo keeps an index left from a longer playlist in range: 7 in a list of 3 gives song 1.
  return (*_playlist)[static_cast<size_t>(_currentIndex) % _playlist->size()];
}

std::shared_ptr<engine::AudioClip> AudioPlayer::CurrentClip() const {
  auto song = CurrentDataSong();
  return song ? song->Music() : nullptr;
}

void AudioPlayer::SetCurrentIndex(int value) {
  if (!_playlist || _playlist->empty()) return;
  const int n = static_cast<int>(_playlist->size());
  // With 5 songs, -1 gives 5 - 1 = 4. For -5 the result is 5 - 0 = 5, which the modulo on the next
  // line turns into 0.
  if (value < 0) value = n - (-(value % n)) % n;  // -1 is the last song
  _currentIndex = value % n;
  auto song = (*_playlist)[_currentIndex];
  if (source) {
    source->set_clip(song ? song->Music() : nullptr);
    source->set_time(0);
  }
  SetIsPlayState(true);
  OnSongChange.Invoke(song);
}

void AudioPlayer::SetIsPlayState(bool value) {
  // Ends the earlier fade first, so that two fades don't pull the volume in different directions.
  _fade.Kill();
  if (source) {
    const float target = value ? 1.0f : 0.0f;
    _fade = tween::NewSequence(this);
    // The getter reads the present volume, so a fade that replaces another goes on from where that
    // one stood.
    _fade.Append(tween::To(
        this, [this] { return source ? source->volume() : 0.0f; },
        [this](float v) {
          if (source) source->set_volume(v);
        },
        target, _fadeDuration));
    // Runs after the volume tween, so on a pause the source keeps sounding until it has faded out.
    _fade.AppendCallback([this, value] { FinishFade(value); });
    if (!_fade.IsActive()) {  // no tweening in this process: the fade is a step
      source->set_volume(target);
      FinishFade(value);
    }
  }
  // The state changes at once, without waiting for the fade to finish, and also when there is no
  // source.
  _isPlayState = value;
  OnPlayStateChange.Invoke(value);
}

// A paused source is resumed where it stands; Play is left for one that is neither paused nor
// playing.
void AudioPlayer::FinishFade(bool play) {
  if (!source) return;
  if (!play)
    source->Pause();
  else if (source->isPaused())
    source->UnPause();
  else if (!source->isPlaying())
    source->Play();
}

void AudioPlayer::SetEndSongBehaviour(EndSongBehaviourEnum value) {
  if (value == _endSongBehaviour) return;
  _endSongBehaviour = value;
  OnEndSongBehaviourChange.Invoke(value);
}

void AudioPlayer::StartPlaylist(const SongList& playlist, int selectedIndex) {
  if (playlist.empty()) throw std::invalid_argument("Empty playlist (Parameter 'playlist')");
  if (selectedIndex < 0) throw std::invalid_argument("Negative song index (Parameter 'selectedIndex')");
  // Compared by content, so an equal copy of the list still toggles or switches songs instead of
  // replacing the playlist.
  if (!_playlist || !SamePlaylist(*_playlist, playlist)) {
    SetPlaylist(playlist);
    SetCurrentIndex(selectedIndex);
  } else if (selectedIndex == _currentIndex) {
    SetIsPlayState(!_isPlayState);
  } else {
    SetCurrentIndex(selectedIndex);
  }
}

void AudioPlayer::Rewind(float timeNormalize) {
  auto clip = CurrentClip();
  // 0.25 of a 200 s clip seeks to 50 s.
  if (source && clip) source->set_time(std::clamp(timeNormalize, 0.0f, 1.0f) * clip->length());
  UpdateProgress();
}

void AudioPlayer::UpdateProgress() {
  if (!_playlist || !source) return;
  auto clip = CurrentClip();
  // Skips a source that holds some other clip, as after SetPlaylist alone, since its time says
  // nothing about the current song.
  if (!clip || source->clip() != clip) return;
  const double length = clip->length();
  if (length <= 0) {
    _clipProgress = 0;
    return;
  }
  _clipProgress = static_cast<float>(std::clamp(source->time() / length, 0.0, 1.0));
  // A clip played out stops exactly at its length; hasEnded() says so even when the division
  // above rounds.
  if (source->hasEnded() || source->time() >= length) {
    _clipProgress = 1;
    EndSong();
  }
}

// After the last song the index wraps: 4 + 1 in a list of 5 selects song 0.
void AudioPlayer::EndSong() {
  if (_endSongBehaviour == EndSongBehaviourEnum::Repeat)
    SetCurrentIndex(_currentIndex);
  else
    SetCurrentIndex(_currentIndex + 1);
}

std::string AudioPlayer::FormattingTime(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

void AudioPlayer::LateUpdate() { UpdateProgress(); }

}  // namespace TesmarGroup::AudioPlayer

namespace {

// The reference is there for its initialiser, which registers the component during static
// initialisation.
const engine::ComponentType& kAudioPlayer =
    engine::RegisterComponent<TesmarGroup::AudioPlayer::AudioPlayer>("TesmarGroup.AudioPlayer.AudioPlayer")
        .Field("source", &TesmarGroup::AudioPlayer::AudioPlayer::source)
        .Field("_fadeDuration", &TesmarGroup::AudioPlayer::AudioPlayer::_fadeDuration);

}  // namespace
