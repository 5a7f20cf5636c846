/*
 * Plays a sound through the audio source found on the same object, and remembers which clip was
 * last put there so that a repeated request doesn't restart it.
 */
#include "TesmarGroup.AudioPlayer/audio_wrapper.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"

namespace TesmarGroup::AudioPlayer {

// Without a source only a warning is logged, and both Play overloads then do nothing.
void AudioWrapper::Awake() {
  _audioSource = gameObject()->GetComponent<engine::AudioSource>();
  if (_audioSource)
    _currentClip = _audioSource->clip();
  else
    engine::Debug::LogWarning("AudioWrapper on " + gameObject()->name() + " has no audio source");
}

void AudioWrapper::Play() {
  if (_audioSource && !_audioSource->isPlaying()) _audioSource->Play();
}

void AudioWrapper::Play(std::shared_ptr<engine::AudioClip> clip) {
  // Compares pointers, not audio content: a second clip object with the same sound counts as
  // another clip.
  if (clip == _currentClip) {
    Play();
    return;
  }
  if (!_audioSource) return;
  _audioSource->Stop();
  _audioSource->set_clip(clip);
  _currentClip = std::move(clip);
  _audioSource->Play();
}

}  // namespace TesmarGroup::AudioPlayer

namespace {

// The cast picks the overload without arguments, as the bare name would be ambiguous.
const engine::ComponentType& kAudioWrapper =
    engine::RegisterComponent<TesmarGroup::AudioPlayer::AudioWrapper>("TesmarGroup.AudioPlayer.AudioWrapper")
        .Operation("Play", static_cast<void (TesmarGroup::AudioPlayer::AudioWrapper::*)()>(
                               &TesmarGroup::AudioPlayer::AudioWrapper::Play));

}  // namespace
