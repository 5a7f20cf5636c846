#pragma once
// One bit per node of a flattened tree: which steps of a pass to redo. Walks find the next set
// bit above or below a place, and see bits set while they walk ahead of it.
#include <bit>
#include <cstdint>
#include <vector>

namespace engine::flat {

class NodeBits {
 public:
  void Resize(int count) { _words.assign((static_cast<size_t>(count) + 63) / 64, 0); }
  void Set(int i) { _words[static_cast<size_t>(i) >> 6] |= uint64_t{1} << (i & 63); }
  bool Test(int i) const { return (_words[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1; }
  void SetAll(int count) {
    for (auto& w : _words) w = ~uint64_t{0};
    if (count & 63) _words.back() = (uint64_t{1} << (count & 63)) - 1;
  }
  void ClearAll() {
    for (auto& w : _words) w = 0;
  }
  bool Any() const {
    for (uint64_t w : _words)
      if (w) return true;
    return false;
  }
  void Merge(const NodeBits& other) {
    for (size_t k = 0; k < _words.size(); ++k) _words[k] |= other._words[k];
  }
  // The first set bit at `from` or after, or -1.
  int Next(int from) const {
    size_t k = static_cast<size_t>(from) >> 6;
    if (k >= _words.size()) return -1;
    uint64_t w = _words[k] & (~uint64_t{0} << (from & 63));
    while (!w) {
      if (++k == _words.size()) return -1;
      w = _words[k];
    }
    return static_cast<int>(k * 64 + std::countr_zero(w));
  }
  // The last set bit at `from` or before, or -1.
  int Previous(int from) const {
    if (from < 0) return -1;
    size_t k = static_cast<size_t>(from) >> 6;
    const int shift = 63 - (from & 63);
    uint64_t w = (_words[k] << shift) >> shift;
    while (!w) {
      if (k == 0) return -1;
      w = _words[--k];
    }
    return static_cast<int>(k * 64 + 63 - std::countl_zero(w));
  }

 private:
  std::vector<uint64_t> _words;
};

}  // namespace engine::flat
