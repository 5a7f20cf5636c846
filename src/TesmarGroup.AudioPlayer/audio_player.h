#pragma once
// The one player of the process: a playlist, the current song, play and pause with a short
// volume fade, the progress of the clip and what follows its end. It survives scene loads, so
// a tale goes on while the child moves between screens.
#include <memory>
#include <optional>
#include <string>

#include "TesmarGroup.AudioPlayer/data_song.h"
#include "TesmarGroup.AudioPlayer/end_song_behaviour_enum.h"
#include "TesmarGroup.Utility/singleton.h"
#include "platform/audio.h"
#include "platform/engine/events.h"
#include "platform/tweening.h"

namespace TesmarGroup::AudioPlayer {

class AudioPlayer : public TesmarGroup::Utiles::Singleton<AudioPlayer> {
 public:
  // Set at design time; found or added on creation.
  engine::Handle<engine::AudioSource> source;
  float _fadeDuration = 0.13f;

  engine::Event<std::shared_ptr<DataSong>> OnSongChange;
  engine::Event<const std::optional<SongList>&> OnPlaylistChange;
  engine::Event<bool> OnPlayStateChange;
  engine::Event<EndSongBehaviourEnum> OnEndSongBehaviourChange;

  const std::optional<SongList>& Playlist() const { return _playlist; }
  void SetPlaylist(std::optional<SongList> playlist);

  // Null without a playlist, or when the current song has no clip.
  std::shared_ptr<engine::AudioClip> CurrentClip() const;
  std::shared_ptr<DataSong> CurrentDataSong() const;

  int CurrentIndex() const { return _currentIndex; }
  // Selects the song (wrapping both ways) and plays it from the start. Nothing happens without
  // songs: there is no index to wrap to.
  void SetCurrentIndex(int value);

  bool IsPlayState() const { return _isPlayState; }
  void SetIsPlayState(bool value);

  float ClipProgress() const { return _clipProgress; }
  double ClipTime() const { return source ? source->time() : 0.0; }

  EndSongBehaviourEnum EndSongBehaviour() const { return _endSongBehaviour; }
  void SetEndSongBehaviour(EndSongBehaviourEnum value);

  void NextSong() { SetCurrentIndex(_currentIndex + 1); }
  void PreviousSong() { SetCurrentIndex(_currentIndex - 1); }

  // Throws std::invalid_argument "Empty playlist" or "Negative song index"; the same playlist
  // again at the current index toggles play and pause.
  void StartPlaylist(const SongList& playlist, int selectedIndex);
  // Seeks to a fraction (clamped to 0..1) of the current clip.
  void Rewind(float timeNormalize);
  void UpdateProgress();
  void EndSong();

  // "mm:ss", minutes not wrapped at an hour: 75 gives "01:15", 3600 gives "60:00".
  static std::string FormattingTime(int seconds);

  void LateUpdate() override;

 protected:
  void OnAwake() override;

 private:
  void FinishFade(bool play);

  std::optional<SongList> _playlist;
  int _currentIndex = 0;
  EndSongBehaviourEnum _endSongBehaviour = EndSongBehaviourEnum::NextSong;
  bool _isPlayState = false;
  float _clipProgress = 0;
  tween::Sequence _fade;
};

}  // namespace TesmarGroup::AudioPlayer
