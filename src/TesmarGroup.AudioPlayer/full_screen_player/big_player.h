#pragma once
// The full-screen player: slides up from below as it opens (0 closed, 1 open), fading in over
// the first third. A drag follows the finger; letting go opens it fully unless the finger was
// moving down and below `procentForClosing`. A tap opens it.
#include <vector>

#include "TesmarGroup.AudioPlayer/full_screen_player/drag_listener.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"
#include "platform/tweening.h"

namespace TesmarGroup::AudioPlayer::FullScreenPlayer {

class BigPlayer : public engine::Component {
 public:
  engine::Handle<engine::CanvasGroup> canvasGroup;
  std::vector<engine::Handle<DragListener>> dragListeners;
  float procentForClosing = 0.5f;
  float duration = 0.15f;
  engine::UnityEvent<> onOpen;
  engine::UnityEvent<> onClose;

  void Start() override;

  float Procent() const { return _procent; }
  // Fires onOpen on reaching 1 and onClose on reaching 0.
  void SetProcent(float value);
  void Open(float procent);
  void Show(bool momentaly);
  void Hide(bool momentaly);
  // Replaces a move that is still running.
  void DOOpen(float endValue, float seconds);

  void DragHandler(engine::Vector2 position);
  void EndDragHandler(engine::Vector2 position);
  void ClickHandler(engine::Vector2 position);

 private:
  float _procent = 0;
  float _delta = 0;
  tween::Tween _move;
};

}  // namespace TesmarGroup::AudioPlayer::FullScreenPlayer
