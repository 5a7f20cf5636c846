#include <atomic>

#include "runtime/core/world.h"

namespace engine {

namespace {

// Ids are unique, not ordered across threads: each thread takes a block at a time, since a
// shared counter's locked add drains the stores of the object being made, which a list's rows
// made by the thousand pay for each time.
constexpr uint64_t kIdBlock = 1024;
std::atomic<uint64_t> g_nextIdBlock{1};

uint64_t NextId() {
  thread_local uint64_t next = 0, end = 0;
  if (next == end) {
    next = g_nextIdBlock.fetch_add(kIdBlock, std::memory_order_relaxed);
    end = next + kIdBlock;
  }
  return next++;
}

}  // namespace

Object::Object(std::string name) : _name(std::move(name)), _id(NextId()) {}

Object::~Object() { MarkDead(); }

void Object::Destroy(Object* object) {
  if (!object || object->_destroyRequested || object->_dead) return;
  object->_destroyRequested = true;
  detail::HierarchyChanged();
  if (World* w = World::Current()) w->QueueDestroy(object);
}

}  // namespace engine
