/*
 * Slides a panel in and out by animating its pivot, and reports each step to listeners. The
 * player's song change event triggers Show; Show and Hide both end in SlideTo, which either tweens
 * the pivot or sets it directly.
 */
#include "TesmarGroup.AudioPlayer/bottom_player/bottom_player.h"

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::AudioPlayer::BottomPlayer {

void BottomPlayer::Start() {
  AudioPlayer::Instance()->OnSongChange.Subscribe(this, [this](std::shared_ptr<DataSong> s) { SongChangeHandler(s); });
  // Immediate, so the panel isn't seen sliding out at startup.
  Hide(true);
}

engine::RectTransform* BottomPlayer::Panel() {
  if (!canvas) canvas = GetComponent<engine::RectTransform>();
  return canvas.Get();
}

void BottomPlayer::SongChangeHandler(const std::shared_ptr<DataSong>& dataSong) {
  auto* panel = Panel();
  // Shows only a panel that is mostly hidden: at pivot 1 it slides in, at 0.2 it is left alone, so
  // a slide nearly done isn't restarted.
  if (dataSong && panel && panel->pivot.y > 0.7f) Show(false);
}

void BottomPlayer::Show(bool momentaly) { SlideTo(0, momentaly); }
void BottomPlayer::Hide(bool momentaly) { SlideTo(1, momentaly); }

void BottomPlayer::SlideTo(float pivotY, bool momentaly) {
  auto* panel = Panel();
  if (!panel) return;
  _slide.Kill();
  // A handle and not the raw pointer, because the panel may be destroyed while the tween still
  // runs.
  engine::Handle<engine::RectTransform> target(panel);
  auto set = [this, target](float y) {
    if (auto* rect = target.Get()) rect->pivot.y = y;
    // Progress runs opposite to the pivot: 0.25 is reported as 0.75.
    animationProgress.Invoke(1 - y);
  };
  if (!momentaly) {
    _slide = tween::To(
        this, [target] { return target ? target->pivot.y : 0.0f; }, set, pivotY, duration);
    if (_slide.IsActive()) return;
  }
  set(pivotY);  // at once, also where nothing tweens
}

}  // namespace TesmarGroup::AudioPlayer::BottomPlayer

namespace {

using TesmarGroup::AudioPlayer::BottomPlayer::BottomPlayer;

const engine::ComponentType& kBottomPlayer =
    engine::RegisterComponent<BottomPlayer>("TesmarGroup.AudioPlayer.BottomPlayer.BottomPlayer")
        .Field("canvas", &BottomPlayer::canvas)
        .Field("duration", &BottomPlayer::duration)
        .Field("animationProgress", &BottomPlayer::animationProgress)
        .Operation("Show", &BottomPlayer::Show)
        .Operation("Hide", &BottomPlayer::Hide);

}  // namespace
