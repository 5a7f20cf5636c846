#pragma once
// A player view: the current song's texts and picture, play or pause shown by state, the
// elapsed and total time and a seek slider. Every part is optional.
#include "TesmarGroup.AudioPlayer/data_song.h"
#include "TesmarGroup.AudioPlayer/extended_slider.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::AudioPlayer {

class PlayerInterface : public engine::Component {
 public:
  engine::Text* songName = nullptr;
  engine::Text* groupName = nullptr;
  engine::Text* currentTime = nullptr;
  engine::Text* maxTime = nullptr;
  engine::Text* songText = nullptr;
  engine::GameObject* btnPlay = nullptr;
  engine::GameObject* btnPause = nullptr;
  ExtendedSlider* playerSlider = nullptr;
  engine::Image* previewImage = nullptr;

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
  engine::Handle<ExtendedSlider> _subscribedSlider;
};

}  // namespace TesmarGroup::AudioPlayer
