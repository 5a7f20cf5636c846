#pragma once
// The small player at the bottom of the screen: hidden below the edge until a song starts, then
// slid in (pivot y 1 hidden, 0 shown).
#include <memory>

#include "TesmarGroup.AudioPlayer/data_song.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/rect_transform.h"
#include "platform/tweening.h"

namespace TesmarGroup::AudioPlayer::BottomPlayer {

class BottomPlayer : public engine::Component {
 public:
  // The panel that slides; this object's own rect when not set.
  engine::Handle<engine::RectTransform> canvas;
  float duration = 0.15f;
  // How far in the panel is, 0..1, at every step of a slide.
  engine::UnityEvent<float> animationProgress;

  void Start() override;

  void Show(bool momentaly);
  void Hide(bool momentaly);
  void SongChangeHandler(const std::shared_ptr<DataSong>& dataSong);

 private:
  engine::RectTransform* Panel();
  void SlideTo(float pivotY, bool momentaly);

  tween::Tween _slide;
};

}  // namespace TesmarGroup::AudioPlayer::BottomPlayer
