#pragma once
// A single-producer single-consumer ring of stereo float frames, preallocated: the frame loop
// pushes what it mixed, the sound device's thread pops. Neither side locks or allocates.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

namespace runtime {

class FrameRing {
 public:
  // Rounded up to a power of two frames.
  explicit FrameRing(size_t capacityFrames) {
    size_t c = 1;
    while (c < capacityFrames) c <<= 1;
    _capacity = c;
    _values.assign(2 * c, 0.0f);
  }

  size_t capacity() const { return _capacity; }
  // Frames waiting; exact for either side, a lower bound for the other one.
  size_t size() const { return _write.load(std::memory_order_acquire) - _read.load(std::memory_order_acquire); }

  // Producer: copies as many frames of `values` (2 per frame) as fit; returns frames pushed.
  size_t Push(const float* values, size_t frames) {
    const size_t w = _write.load(std::memory_order_relaxed);
    const size_t r = _read.load(std::memory_order_acquire);
    const size_t n = std::min(frames, _capacity - (w - r));
    Store(values, w, n);
    _write.store(w + n, std::memory_order_release);
    return n;
  }

  // Consumer: copies up to `frames` frames into `values`; returns frames popped.
  size_t Pop(float* values, size_t frames) {
    const size_t r = _read.load(std::memory_order_relaxed);
    const size_t w = _write.load(std::memory_order_acquire);
    const size_t n = std::min(frames, w - r);
    Load(values, r, n);
    _read.store(r + n, std::memory_order_release);
    return n;
  }

 private:
  void Store(const float* in, size_t at, size_t frames) {
    const size_t start = at & (_capacity - 1);
    const size_t first = std::min(frames, _capacity - start);
    std::memcpy(_values.data() + 2 * start, in, 2 * first * sizeof(float));
    std::memcpy(_values.data(), in + 2 * first, 2 * (frames - first) * sizeof(float));
  }
  void Load(float* out, size_t at, size_t frames) const {
    const size_t start = at & (_capacity - 1);
    const size_t first = std::min(frames, _capacity - start);
    std::memcpy(out, _values.data() + 2 * start, 2 * first * sizeof(float));
    std::memcpy(out + 2 * first, _values.data(), 2 * (frames - first) * sizeof(float));
  }

  size_t _capacity;
  std::vector<float> _values;
  alignas(64) std::atomic<size_t> _write{0};
  alignas(64) std::atomic<size_t> _read{0};
};

}  // namespace runtime
