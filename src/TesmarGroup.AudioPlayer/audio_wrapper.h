#pragma once
// A sound effect on a scene object: plays its source's clip, or another clip in its place.
#include <memory>

#include "platform/audio.h"
#include "platform/engine/component.h"

namespace TesmarGroup::AudioPlayer {

class AudioWrapper : public engine::Component {
 public:
  void Awake() override;

  // Starts the source unless it is already playing.
  void Play();
  // The same clip continues as Play() does; another one replaces it and starts.
  void Play(std::shared_ptr<engine::AudioClip> clip);

  engine::AudioSource* audioSource() const { return _audioSource; }
  const std::shared_ptr<engine::AudioClip>& currentClip() const { return _currentClip; }

 private:
  engine::AudioSource* _audioSource = nullptr;
  std::shared_ptr<engine::AudioClip> _currentClip;
};

}  // namespace TesmarGroup::AudioPlayer
