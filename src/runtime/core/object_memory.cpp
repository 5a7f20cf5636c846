// Recycled memory of engine objects and their lists: a free list per 16-byte size class on each thread.
#include <cstddef>
#include <new>
#include <utility>

#include "platform/engine/object.h"

namespace engine {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // objects up to 1 KB are recycled
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kKeptPerClass = 0;  // every free reaches the sanitizer, which then sees a late use
#else
constexpr std::size_t kKeptPerClass = 4096;  // what a thread keeps of one size at most
#endif

struct FreeChunk {
  FreeChunk* next;
};

class Recycler {
 public:
  ~Recycler() {
    for (FreeChunk*& head : _free)
      while (head) ::operator delete(std::exchange(head, head->next));
    gone = true;
  }
  void* Take(std::size_t sizeClass) {
    FreeChunk*& head = _free[sizeClass];
    if (!head) return nullptr;
    --_kept[sizeClass];
    return std::exchange(head, head->next);
  }
  bool Keep(void* memory, std::size_t sizeClass) {
    if (_kept[sizeClass] >= kKeptPerClass) return false;
    ++_kept[sizeClass];
    _free[sizeClass] = new (memory) FreeChunk{_free[sizeClass]};
    return true;
  }
  // Set once this thread's recycler is torn down: objects freed later go straight back.
  static thread_local bool gone;

 private:
  FreeChunk* _free[kClasses] = {};
  std::size_t _kept[kClasses] = {};
};

thread_local bool Recycler::gone = false;
thread_local Recycler recycler;

std::size_t SizeClass(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

namespace detail {

void* TakeMemory(std::size_t size) {
  const std::size_t sizeClass = SizeClass(size);
  if (sizeClass >= kClasses) return ::operator new(size);
  if (!Recycler::gone)
    if (void* memory = recycler.Take(sizeClass)) return memory;
  return ::operator new((sizeClass + 1) * kGranule);
}

void GiveMemory(void* memory, std::size_t size) noexcept {
  if (!memory) return;
  const std::size_t sizeClass = SizeClass(size);
  if (sizeClass < kClasses && !Recycler::gone && recycler.Keep(memory, sizeClass)) return;
  ::operator delete(memory);
}

}  // namespace detail

}  // namespace engine
