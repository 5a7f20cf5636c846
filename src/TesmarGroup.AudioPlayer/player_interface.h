#pragma once
// A player view: the current song's texts and picture, play or pause shown by state, the
// elapsed and total time and a seek slider. Every part is optional.
#include "TesmarGroup.AudioPlayer/data_song.h"
#include "TesmarGroup.AudioPlayer/full_screen_player/extended_slider.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::AudioPlayer {

class PlayerInterface : public engine::Component {
 public:
  engine::Handle<engine::Text> songName;
  engine::Handle<engine::Text> groupName;
  engine::Handle<engine::Text> currentTime;
  engine::Handle<engine::Text> maxTime;
  engine::Handle<engine::Text> songText;
  engine::Handle<engine::GameObject> btnPlay;
  engine::Handle<engine::GameObject> btnPause;
  engine::Handle<FullScreenPlayer::ExtendedSlider> playerSlider;
  engine::Handle<engine::Image> previewImage;

  void ChangePlayState(bool value);
  void NextSong();
  void PreviousSong();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void ShowSong(const std::shared_ptr<DataSong>& song);
  void ShowPlayState(bool playing);

  int _songSubscription = 0;
  int _stateSubscription = 0;
  int _releaseSubscription = 0;
  engine::Handle<FullScreenPlayer::ExtendedSlider> _subscribedSlider;
};

}  // namespace TesmarGroup::AudioPlayer
