#include <atomic>

#include "runtime/core/world.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object(std::string name) : _name(std::move(name)), _id(g_nextId++) {}

Object::~Object() { MarkDead(); }

void Object::Destroy(Object* object) {
  if (!object || object->_destroyRequested || object->_dead) return;
  object->_destroyRequested = true;
  detail::HierarchyChanged();
  if (World* w = World::Current()) w->QueueDestroy(object);
}

}  // namespace engine
