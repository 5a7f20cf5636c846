#pragma once
// The mixer: exposed parameters in decibels, groups routed to them, and the sum of sources
// into interleaved stereo float frames.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace runtime {

struct MixerLayout {
  struct Parameter {
    std::string name;
    float db = 0.0f;
  };
  std::vector<Parameter> parameters;
  std::vector<engine::AudioMixerGroup> groups;
};

// "Master" at unity, "Background" on "background" and "Sound" on "sound", both at 0 dB.
MixerLayout DefaultMixerLayout();

class Mixer final : public engine::AudioMixer {
 public:
  explicit Mixer(MixerLayout layout = DefaultMixerLayout());

  bool SetFloat(const std::string& parameter, float db) override;
  bool GetFloat(const std::string& parameter, float& db) const override;
  std::vector<std::shared_ptr<const engine::AudioMixerGroup>> FindMatchingGroups(
      const std::string& subPath) const override;

  // The amplitude factor of a group (unity for none, or for a parameter this mixer lacks).
  float GainOf(const engine::AudioMixerGroup* group) const;

  // Every parameter change that took effect, with the clamped value.
  using ChangeListener = std::function<void(const std::string& parameter, float db)>;
  int AddChangeListener(ChangeListener listener);
  void RemoveChangeListener(int id);

 private:
  std::map<std::string, float> _db;
  std::vector<std::shared_ptr<const engine::AudioMixerGroup>> _groups;
  std::map<int, ChangeListener> _listeners;
  int _nextId = 0;
};

// Adds `frames` stereo frames of a playing source into `out` (interleaved, at `outputRate`)
// scaled by `gain`, and advances the source. Mono clips go to both sides; of more channels the
// first two are heard. Returns true when a non-looping clip ran out (the source is then ended).
bool MixSource(engine::AudioSource& source, std::span<float> out, int outputRate, float gain);

}  // namespace runtime
