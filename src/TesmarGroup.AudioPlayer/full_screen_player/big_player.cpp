/*
 * Turns drags, taps and calls to show or hide into one openness value, from which the panel's
 * fade, position and active state follow. Each change passes through SetProcent, whether the
 * finger or a running move makes it, so the open and close events fire in either case. A drag
 * stops the running move, and its end starts a new one towards 0 or 1.
 */
#include "TesmarGroup.AudioPlayer/full_screen_player/big_player.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/rect_transform.h"

namespace TesmarGroup::AudioPlayer::FullScreenPlayer {

namespace {

// The pointer's height as a share of the screen: y = 480 on a screen 1920 high gives 0.25. A
// screen without a height gives 0.
float OpennessAt(engine::Vector2 position) {
  const int height = engine::Screen::height();
  return height > 0 ? std::clamp(position.y / static_cast<float>(height), 0.0f, 1.0f) : 0.0f;
}

}  // namespace

void BigPlayer::Start() {
  engine::Handle<BigPlayer> self(this);
  for (auto& listener : dragListeners) {
    if (!listener) continue;
    listener->OnDragEvent.AddListener([self](engine::Vector2 p) {
      if (auto* player = self.Get()) player->DragHandler(p);
    });
    listener->OnEndDragEvent.AddListener([self](engine::Vector2 p) {
      if (auto* player = self.Get()) player->EndDragHandler(p);
    });
    listener->OnClickEvent.AddListener([self](engine::Vector2 p) {
      if (auto* player = self.Get()) player->ClickHandler(p);
    });
  }
  if (auto* rect = GetComponent<engine::RectTransform>()) rect->anchoredPosition = {};
  DOOpen(0, 0);
}

void BigPlayer::SetProcent(float value) {
  // The old value is kept for the comparison, so an event fires on arrival at an end and not again
  // while the value stays there.
  const float old = _procent;
  _procent = value;
  if (value == 1 && old < 1)
    onOpen.Invoke();
  else if (value == 0 && old > 0)
    onClose.Invoke();
  Open(value);
}

void BigPlayer::Open(float procent) {
  // Opaque from 0.3 on; an openness of 0.15 gives an alpha of 0.5.
  if (canvasGroup) canvasGroup->alpha = std::clamp(procent / 0.3f, 0.0f, 1.0f);
  // The pivot goes from 1.5 when closed to 0.5 when open, which lifts the rect by exactly its own
  // height.
  if (auto* rect = GetComponent<engine::RectTransform>()) rect->pivot.y = 1.5f - procent;
  gameObject()->localPosition = {};
  gameObject()->SetActive(procent != 0);
}

void BigPlayer::DOOpen(float endValue, float seconds) {
  _move.Kill();
  if (seconds > 0) {
    _move = tween::To(
        this, [this] { return _procent; }, [this](float v) { SetProcent(v); }, endValue, seconds);
    if (_move.IsActive()) return;
  }
  SetProcent(endValue);  // at once, also where nothing tweens
}

void BigPlayer::Show(bool momentaly) { DOOpen(1, momentaly ? 0 : duration); }
void BigPlayer::Hide(bool momentaly) { DOOpen(0, momentaly ? 0 : duration); }

void BigPlayer::DragHandler(engine::Vector2 position) {
  _move.Kill();
  const float p = OpennessAt(position);
  // The sign tells which way the last drag step went; EndDragHandler decides by it. It must be
  // taken before SetProcent overwrites the old value.
  _delta = p - _procent;
  SetProcent(p);
}

void BigPlayer::EndDragHandler(engine::Vector2 position) {
  const float p = OpennessAt(position);
  // With the default threshold of 0.5, a finger last moving up at 0.2 opens the player, one moving
  // down at 0.6 opens it too, and one moving down at 0.4 closes it.
  if (_delta > 0 || p > procentForClosing)
    DOOpen(1, duration);
  else
    DOOpen(0, duration);
}

void BigPlayer::ClickHandler(engine::Vector2) { DOOpen(1, duration); }

}  // namespace TesmarGroup::AudioPlayer::FullScreenPlayer

namespace {

using TesmarGroup::AudioPlayer::FullScreenPlayer::BigPlayer;

// A Procent given by content goes through SetProcent, so it also moves the panel and can fire the
// events.
const engine::ComponentType& kBigPlayer =
    engine::RegisterComponent<BigPlayer>("TesmarGroup.AudioPlayer.FullScreenPlayer.BigPlayer")
        .Field("canvasGroup", &BigPlayer::canvasGroup)
        .Field("dragListeners", &BigPlayer::dragListeners)
        .Field("procentForClosing", &BigPlayer::procentForClosing)
        .Field("duration", &BigPlayer::duration)
        .Field("onOpen", &BigPlayer::onOpen)
        .Field("onClose", &BigPlayer::onClose)
        .Property("Procent", &BigPlayer::SetProcent)
        .Operation("Show", &BigPlayer::Show)
        .Operation("Hide", &BigPlayer::Hide);

}  // namespace
