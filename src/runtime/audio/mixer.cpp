#include "runtime/audio/mixer.h"

#include <algorithm>

namespace runtime {

MixerLayout DefaultMixerLayout() {
  return {{{"background", 0.0f}, {"sound", 0.0f}}, {{"Master", ""}, {"Background", "background"}, {"Sound", "sound"}}};
}

Mixer::Mixer(MixerLayout layout) {
  for (auto& p : layout.parameters) _db[p.name] = std::clamp(p.db, kMinDb, kMaxDb);
  for (auto& g : layout.groups) _groups.push_back(std::make_shared<const engine::AudioMixerGroup>(std::move(g)));
}

bool Mixer::SetFloat(const std::string& parameter, float db) {
  auto it = _db.find(parameter);
  if (it == _db.end()) return false;
  it->second = std::clamp(db, kMinDb, kMaxDb);
  const float value = it->second;
  auto listeners = _listeners;  // a listener may remove itself
  for (auto& [id, listener] : listeners) listener(parameter, value);
  return true;
}

bool Mixer::GetFloat(const std::string& parameter, float& db) const {
  auto it = _db.find(parameter);
  if (it == _db.end()) return false;
  db = it->second;
  return true;
}

std::vector<std::shared_ptr<const engine::AudioMixerGroup>> Mixer::FindMatchingGroups(
    const std::string& subPath) const {
  std::vector<std::shared_ptr<const engine::AudioMixerGroup>> out;
  for (auto& g : _groups)
    if (g->name.find(subPath) != std::string::npos) out.push_back(g);
  return out;
}

float Mixer::GainOf(const engine::AudioMixerGroup* group) const {
  if (!group || group->parameter.empty()) return 1.0f;
  auto it = _db.find(group->parameter);
  return it == _db.end() ? 1.0f : DbToGain(it->second);
}

int Mixer::AddChangeListener(ChangeListener listener) {
  _listeners[++_nextId] = std::move(listener);
  return _nextId;
}

void Mixer::RemoveChangeListener(int id) { _listeners.erase(id); }

namespace {

constexpr float kScale = 1.0f / 32768.0f;

// The exact 32.32 position `frames` output frames after `anchor`.
uint64_t Advance(uint64_t anchor, uint64_t frames, int clipRate, int outputRate) {
  const unsigned __int128 moved = (static_cast<unsigned __int128>(frames) * static_cast<unsigned>(clipRate) << 32) /
                                  static_cast<unsigned>(outputRate);
  return anchor + static_cast<uint64_t>(moved);
}

}  // namespace

bool MixSource(engine::AudioSource& source, std::span<float> out, int outputRate, float gain) {
  const auto& clip = source.clip();
  if (!clip || clip->samples() == 0) {
    source.MarkEnded();
    return true;
  }
  const int channels = clip->channels();
  const int16_t* pcm = clip->pcm().data();
  const uint64_t samples = static_cast<uint64_t>(clip->samples());
  const uint64_t end = samples << 32;
  const int right = channels > 1 ? 1 : 0;
  const uint64_t step = (static_cast<uint64_t>(clip->frequency()) << 32) / static_cast<unsigned>(outputRate);
  const size_t frames = out.size() / 2;

  auto& cursor = source.mixCursor();
  uint64_t position = Advance(cursor.anchor, cursor.elapsedFrames, clip->frequency(), outputRate);
  size_t anchorFrame = 0;  // the frame of this block the cursor's anchor stands at
  for (size_t i = 0; i < frames; ++i) {
    if (position >= end) {
      if (!source.loop()) {
        source.MarkEnded();
        return true;
      }
      // Wrap, and count from the wrapped place so the block's steps do not pile up.
      position -= end;
      position %= end;
      cursor = {position, 0};
      anchorFrame = i;
    }
    const uint64_t index = position >> 32;
    const float t = static_cast<float>(position & 0xffffffffu) * (1.0f / 4294967296.0f);
    uint64_t next = index + 1;
    if (next >= samples) next = source.loop() ? 0 : index;
    const int16_t* a = pcm + index * channels;
    const int16_t* b = pcm + next * channels;
    const float left = a[0] + (b[0] - a[0]) * t;
    const float rightValue = a[right] + (b[right] - a[right]) * t;
    out[2 * i] += left * kScale * gain;
    out[2 * i + 1] += rightValue * kScale * gain;
    position += step;
  }
  cursor.elapsedFrames += frames - anchorFrame;
  position = Advance(cursor.anchor, cursor.elapsedFrames, clip->frequency(), outputRate);
  if (position >= end && !source.loop()) {
    source.MarkEnded();
    return true;
  }
  if (position >= end) {
    position %= end;
    cursor = {position, 0};
  }
  source.SetMixPosition(position);
  return false;
}

}  // namespace runtime
