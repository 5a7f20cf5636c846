/*
 * Keeps a source's play state and its place in the clip, and tells the listener of each change.
 * The place is a 32.32 fixed-point sample position; the mixer advances it through a cursor of an
 * anchor plus the output frames elapsed since. Whatever moves the place or resumes play must
 * therefore reset the cursor as well. The source finds its listener on first need and unregisters
 * from it when destroyed.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/engine/scene.h"

namespace engine {

namespace {
constexpr double kOne = 4294967296.0;  // 1.0 in 32.32 fixed point

uint64_t EndOf(const AudioClip& clip) { return static_cast<uint64_t>(clip.samples()) << 32; }
}  // namespace

AudioListener* AudioListener::Find() { return SceneManager::FindFirstObjectOfType<AudioListener>(); }

AudioMixer* FindAudioMixer() {
  AudioListener* listener = AudioListener::Find();
  return listener ? &listener->mixer() : nullptr;
}

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
  if (AudioListener* l = _listener.Get()) l->Unregister(this);
}

void AudioSource::OnDisable() {
  if (_state != State::Stopped) Stop();
}

void AudioSource::OnDestroy() {
  if (AudioListener* l = _listener.Get()) l->Unregister(this);
  _listener.Reset();
}

// Looks again on each call until a listener exists, so a source may play before there is one.
void AudioSource::Attach() {
  if (_listener) return;
  if (AudioListener* l = AudioListener::Find()) {
    l->Register(this);
    _listener = l;
  }
}

AudioSourceEvent AudioSource::Describe(AudioAction action) const {
  return {this, _clip ? _clip->name() : std::string(), action, time(), _clip ? _clip->length() : 0.0};
}

void AudioSource::Notify(AudioAction action) {
  Attach();
  if (AudioListener* l = _listener.Get()) l->Report(Describe(action));
}

void AudioSource::PlaceAt(uint64_t position) {
  _position = position;
  _cursor = {position, 0};
  _ended = false;
}

// Stopping comes before the swap, so the stop event still carries the old clip's name and length.
void AudioSource::set_clip(std::shared_ptr<AudioClip> clip) {
  if (_state != State::Stopped) Stop();
  _clip = std::move(clip);
  PlaceAt(0);
}

double AudioSource::time() const {
  if (!_clip) return 0.0;
  // Whole samples and the fraction apart, so the end reads exactly as the clip's length.
  const double whole = static_cast<double>(_position >> 32);
  const double fraction = static_cast<double>(_position & 0xffffffffu) / kOne;
  return (whole + fraction) / _clip->frequency();
}

int64_t AudioSource::timeSamples() const { return static_cast<int64_t>(_position >> 32); }

void AudioSource::set_time(double seconds) {
  if (!_clip) return;
  uint64_t position;
  // Written as a negation so that NaN lands here too and never reaches the integer casts.
  if (!(seconds > 0)) {
    position = 0;
  } else if (seconds >= _clip->length()) {
    position = EndOf(*_clip);
  } else {
    const double x = seconds * _clip->frequency();
    const double whole = std::floor(x);
    // 0.25 s at 22050 Hz is x = 5512.5: 5512 goes in the high half and 0.5 * 2^32 in the low half.
    position = (static_cast<uint64_t>(whole) << 32) + static_cast<uint64_t>((x - whole) * kOne);
    position = std::min(position, EndOf(*_clip));
  }
  PlaceAt(position);
  Notify(AudioAction::Seek);
}

void AudioSource::Play() {
  if (_state == State::Playing || !_clip) return;
  // Only a clip that ran out restarts from 0; a stopped source that was given a new time starts
  // from there, because PlaceAt cleared _ended.
  if (_state == State::Stopped && _ended) PlaceAt(0);
  _state = State::Playing;
  Attach();
  // A play continues from the place the source holds; the mixer counts from there.
  _cursor = {_position, 0};
  Notify(AudioAction::Play);
}

void AudioSource::Pause() {
  if (_state != State::Playing) return;
  _state = State::Paused;
  Notify(AudioAction::Pause);
}

void AudioSource::UnPause() {
  if (_state != State::Paused) return;
  _state = State::Playing;
  _cursor = {_position, 0};
  Notify(AudioAction::Play);
}

void AudioSource::Stop() {
  // Read before PlaceAt clears _ended: a source that ran out still reports its stop, one already
  // at rest does not.
  const bool wasActive = _state != State::Stopped || _ended;
  _state = State::Stopped;
  PlaceAt(0);
  if (wasActive) Notify(AudioAction::Stop);
}

void AudioSource::set_volume(float v) { _volume = std::clamp(v, 0.0f, 1.0f); }

// Sends no event itself, as it runs in the middle of a mix; the audio system reports the end
// afterwards. The position stays at the clip's end, so that event's time equals the length.
void AudioSource::MarkEnded() {
  _state = State::Stopped;
  if (_clip) _position = EndOf(*_clip);
  _cursor = {_position, 0};
  _ended = true;
}

}  // namespace engine
