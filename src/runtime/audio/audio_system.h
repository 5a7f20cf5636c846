#pragma once
// The world's audio listener: each frame, before the components' frame tick, it asks the
// output how many frames are due, mixes every playing source into them and hands them over.
// Sources that ran out are reported after the mix. Hosts and tests add it to an object that
// survives scene loads and give it an output; without an output nothing advances.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "runtime/audio/audio_output.h"
#include "runtime/audio/mixer.h"

namespace engine {
class World;
}

namespace runtime {

class AudioSystem final : public engine::AudioListener {
 public:
  static constexpr int kBlockFrames = 1024;

  explicit AudioSystem(MixerLayout layout = DefaultMixerLayout());
  ~AudioSystem() override;

  void SetOutput(std::unique_ptr<IAudioOutput> output);
  IAudioOutput* output() const { return _output.get(); }

  engine::AudioMixer& mixer() override { return _mixer; }
  Mixer& runtimeMixer() { return _mixer; }

  void Register(engine::AudioSource* source) override;
  void Unregister(engine::AudioSource* source) override;
  void Report(const engine::AudioSourceEvent& event) override;

  // Every change of a source's state (play, pause, stop, seek, end): what a trace records.
  using SourceListener = std::function<void(const engine::AudioSourceEvent&)>;
  int AddSourceListener(SourceListener listener);
  void RemoveSourceListener(int id);

  // Mixes the frames the output is due for a frame of `deltaSeconds`; the frame pump calls it.
  void MixFrame(double deltaSeconds);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Unpump();

  Mixer _mixer;
  std::unique_ptr<IAudioOutput> _output;
  std::vector<engine::AudioSource*> _sources;
  std::vector<engine::AudioSource*> _ended;
  std::vector<float> _block;
  std::map<int, SourceListener> _listeners;
  int _nextListener = 0;
  engine::World* _world = nullptr;
  int _pump = -1;
};

}  // namespace runtime
