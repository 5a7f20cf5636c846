#include "runtime/audio/mixer.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Adds frames [from, to) of the block, reading the clip from `position` on by `step`, with no
// end of clip inside the range (every frame's next sample exists). Returns the position after.
// `Channels` 0: any count, given as `stride`.
template <int Channels>
uint64_t MixRange(const int16_t* pcm, int stride, int right, float* out, size_t from, size_t to, uint64_t position,
                  uint64_t step, float gain) {
  const size_t n = Channels ? Channels : static_cast<size_t>(stride);
  const float scale = gain * kScale;
#if defined(__SSE2__)
  // Four frames at a time: the samples are fetched one by one, the arithmetic is shared.
  if constexpr (Channels == 1 || Channels == 2) {
    const __m128 vscale = _mm_set1_ps(scale);
    const __m128 fraction = _mm_set1_ps(1.0f / 16777216.0f);
    for (; from + 4 <= to; from += 4) {
      const uint64_t p0 = position, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step;
      position = p3 + step;
      const int16_t* a0 = pcm + (p0 >> 32) * n;
      const int16_t* a1 = pcm + (p1 >> 32) * n;
      const int16_t* a2 = pcm + (p2 >> 32) * n;
      const int16_t* a3 = pcm + (p3 >> 32) * n;
      const __m128 t =
          _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(
                         static_cast<int32_t>((p0 & 0xffffffffu) >> 8), static_cast<int32_t>((p1 & 0xffffffffu) >> 8),
                         static_cast<int32_t>((p2 & 0xffffffffu) >> 8), static_cast<int32_t>((p3 & 0xffffffffu) >> 8))),
                     fraction);
      auto lerp = [&](__m128 x, __m128 y) {
        return _mm_mul_ps(_mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), t)), vscale);
      };
      __m128 left, rightSide;
      if constexpr (Channels == 1) {
        // A sample and the next one are neighbours: one 32-bit load per frame, split by shifts.
        auto pair = [](const int16_t* a) {
          int32_t v;
          std::memcpy(&v, a, sizeof v);
          return v;
        };
        const __m128i pairs = _mm_setr_epi32(pair(a0), pair(a1), pair(a2), pair(a3));
        const __m128 x = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16));
        const __m128 y = _mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16));
        left = lerp(x, y);
        rightSide = left;
      } else {
        auto side = [&](int c) {
          return lerp(_mm_cvtepi32_ps(_mm_setr_epi32(a0[c], a1[c], a2[c], a3[c])),
                      _mm_cvtepi32_ps(_mm_setr_epi32(a0[n + c], a1[n + c], a2[n + c], a3[n + c])));
        };
        left = side(0);
        rightSide = side(right);
      }
      float* o = out + 2 * from;
      _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(left, rightSide)));
      _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(left, rightSide)));
    }
  }
#endif
  for (size_t i = from; i < to; ++i, position += step) {
    const int16_t* a = pcm + (position >> 32) * n;
    // 24 bits of the fraction are all a float holds; a signed 32-bit conversion is the cheap one.
    const float t = static_cast<float>(static_cast<int32_t>((position & 0xffffffffu) >> 8)) * (1.0f / 16777216.0f);
    const float left = a[0] + (a[n] - a[0]) * t;
    if constexpr (Channels == 1) {
      out[2 * i] += left * scale;
      out[2 * i + 1] += left * scale;
    } else {
      const float r = a[right] + (a[n + right] - a[right]) * t;
      out[2 * i] += left * scale;
      out[2 * i + 1] += r * scale;
    }
  }
  return position;
}

#if defined(__SSE2__)
constexpr uint64_t kHalf = uint64_t{1} << 31;  // half a sample: a clip at half the output's rate

// Mono at exactly half the output's rate, from a whole sample on: each sample is heard once as
// itself and once halfway to the next, eight frames from four samples with no per-frame
// position. Mixes whole groups within [from, to) and returns the frame it stopped at; the rest
// goes through the general loop.
size_t MixDoubledMono(const int16_t* pcm, float* out, size_t from, size_t to, uint64_t position, float gain) {
  if ((position & 0xffffffffu) != 0) return from;
  const int16_t* s = pcm + (position >> 32);
  const __m128 scale = _mm_set1_ps(gain * kScale);
  const __m128 half = _mm_set1_ps(0.5f);
  auto load4 = [](const int16_t* p) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
  };
  auto add = [](float* o, __m128 v) { _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), v)); };
  // Each group of eight frames reads five samples; `to` keeps every next sample inside the clip.
  for (; from + 8 <= to; from += 8, s += 4) {
    const __m128 x = _mm_mul_ps(load4(s), scale);
    const __m128 y = _mm_mul_ps(load4(s + 1), scale);
    const __m128 mid = _mm_mul_ps(_mm_add_ps(x, y), half);
    const __m128 lo = _mm_unpacklo_ps(x, mid);  // x0 m0 x1 m1
    const __m128 hi = _mm_unpackhi_ps(x, mid);  // x2 m2 x3 m3
    float* o = out + 2 * from;
    add(o, _mm_unpacklo_ps(lo, lo));
    add(o + 4, _mm_unpackhi_ps(lo, lo));
    add(o + 8, _mm_unpacklo_ps(hi, hi));
    add(o + 12, _mm_unpackhi_ps(hi, hi));
  }
  return from;
}
#endif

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
  const uint64_t lastInterior = (samples - 1) << 32;  // from here on the next sample is past the end
  const int right = channels > 1 ? 1 : 0;
  const uint64_t step = (static_cast<uint64_t>(clip->frequency()) << 32) / static_cast<unsigned>(outputRate);
  const size_t frames = out.size() / 2;
  float* values = out.data();

  auto& cursor = source.mixCursor();
  uint64_t position = Advance(cursor.anchor, cursor.elapsedFrames, clip->frequency(), outputRate);
  size_t anchorFrame = 0;  // the frame of this block the cursor's anchor stands at
  for (size_t i = 0; i < frames;) {
    if (position >= end) {
      if (!source.loop()) {
        source.MarkEnded();
        return true;
      }
      // Wrap, and count from the wrapped place so the block's steps do not pile up.
      position %= end;
      cursor = {position, 0};
      anchorFrame = i;
    }
    if (position < lastInterior) {
      // The frames that stay before the last sample go through the plain loop.
      const uint64_t room = (lastInterior - position + step - 1) / step;
      const size_t to = i + static_cast<size_t>(std::min<uint64_t>(room, frames - i));
#if defined(__SSE2__)
      if (channels == 1 && step == kHalf) {
        i = MixDoubledMono(pcm, values, i, to, position, gain);
        position = Advance(cursor.anchor, cursor.elapsedFrames + (i - anchorFrame), clip->frequency(), outputRate);
      }
#endif
      position = channels == 1   ? MixRange<1>(pcm, channels, right, values, i, to, position, step, gain)
                 : channels == 2 ? MixRange<2>(pcm, channels, right, values, i, to, position, step, gain)
                                 : MixRange<0>(pcm, channels, right, values, i, to, position, step, gain);
      i = to;
      continue;
    }
    // The last sample: it leads to the start of a loop, or holds.
    const uint64_t index = position >> 32;
    const float t = static_cast<float>(position & 0xffffffffu) * (1.0f / 4294967296.0f);
    const int16_t* a = pcm + index * channels;
    const int16_t* b = source.loop() ? pcm : a;
    values[2 * i] += (a[0] + (b[0] - a[0]) * t) * kScale * gain;
    values[2 * i + 1] += (a[right] + (b[right] - a[right]) * t) * kScale * gain;
    position += step;
    ++i;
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
