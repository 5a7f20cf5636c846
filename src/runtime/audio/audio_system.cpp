/*
 * Drives the mix from a pump on the current world and passes source events on to listeners.
 * MixFrame clears a block, lets each playing source add itself to it, writes it out and repeats
 * until the due frames are done. Sources that finish wait in _ended until the last block is
 * written. The source pointers are not owned, so each source must unregister before it dies.
 */
#include "runtime/audio/audio_system.h"

#include <algorithm>

#include "platform/engine/time.h"
#include "runtime/core/world.h"

namespace runtime {

AudioSystem::AudioSystem(MixerLayout layout) : _mixer(std::move(layout)), _block(2 * kBlockFrames) {}

AudioSystem::~AudioSystem() { Unpump(); }

void AudioSystem::Awake() {
  _world = engine::World::Current();
  if (_world) _pump = _world->AddPump([this] { MixFrame(engine::Time::unscaledDeltaTime()); });
}

void AudioSystem::OnDestroy() { Unpump(); }

// Reached from both OnDestroy and the destructor; the reset fields make the second call do
// nothing.
void AudioSystem::Unpump() {
  if (_world && _pump >= 0) _world->RemovePump(_pump);
  _pump = -1;
  _world = nullptr;
}

void AudioSystem::SetOutput(std::unique_ptr<IAudioOutput> output) { _output = std::move(output); }

void AudioSystem::Register(engine::AudioSource* source) {
  if (std::find(_sources.begin(), _sources.end(), source) == _sources.end()) _sources.push_back(source);
}

void AudioSystem::Unregister(engine::AudioSource* source) {
  std::erase(_sources, source);
  // A listener told of one end may destroy another source still waiting in this queue, which would
  // leave a dangling pointer.
  std::erase(_ended, source);
}

void AudioSystem::Report(const engine::AudioSourceEvent& event) {
  auto listeners = _listeners;  // a listener may remove itself
  for (auto& [id, listener] : listeners) listener(event);
}

int AudioSystem::AddSourceListener(SourceListener listener) {
  _listeners[++_nextListener] = std::move(listener);
  return _nextListener;
}

void AudioSystem::RemoveSourceListener(int id) { _listeners.erase(id); }

void AudioSystem::MixFrame(double deltaSeconds) {
  if (!_output || !enabled()) return;
  int64_t due = _output->FramesDue(deltaSeconds);
  const int rate = _output->sampleRate();
  while (due > 0) {
    // 2500 due frames are mixed as blocks of 1024, 1024 and 452.
    const size_t frames = static_cast<size_t>(std::min<int64_t>(due, kBlockFrames));
    std::span<float> block(_block.data(), 2 * frames);
    std::fill(block.begin(), block.end(), 0.0f);
    for (engine::AudioSource* s : _sources) {
      if (!s->isPlaying()) continue;
      // A muted source is still mixed, at zero gain, so its position moves on and it ends on time.
      const float gain = s->mute() ? 0.0f : s->volume() * _mixer.GainOf(s->outputAudioMixerGroup().get());
      if (MixSource(*s, block, rate, gain)) _ended.push_back(s);
    }
    _output->Write(block);
    due -= static_cast<int64_t>(frames);
  }
  // Listeners may start other clips; they hear of the ends once the mix is done.
  while (!_ended.empty()) {
    engine::AudioSource* s = _ended.front();
    // Taken off before reporting, since a listener may change _ended through Unregister; an
    // iterator held across Report could become invalid.
    _ended.erase(_ended.begin());
    Report(s->Describe(engine::AudioAction::End));
  }
}

}  // namespace runtime
