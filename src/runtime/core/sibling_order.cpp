/*
 * Reads and changes an object's place among its siblings, which are its parent's children or, for
 * a root, its scene's roots. An object with neither reports index 0 and cannot be moved.
 */
#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace engine {

int GameObject::GetSiblingIndex() const {
  const auto* list = _parent ? &_parent->_children : (_scene ? &_scene->_roots : nullptr);
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == this) return static_cast<int>(i);
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  auto* list = _parent ? &_parent->_children : (_scene ? &_scene->_roots : nullptr);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
  if (it == list->end()) return;
  const int last = static_cast<int>(list->size()) - 1;
  // An index outside the list means the last place.
  const int to = (index < 0 || index > last) ? last : index;
  const int from = static_cast<int>(it - list->begin());
  // Rotating shifts just the objects in between and keeps their order: in A B C D, moving A to 2
  // gives B C A D, and moving D to 1 gives A D B C.
  if (from < to)
    std::rotate(list->begin() + from, list->begin() + from + 1, list->begin() + to + 1);
  else if (from > to)
    std::rotate(list->begin() + to, list->begin() + from, list->begin() + from + 1);
  detail::HierarchyChanged();
}

}  // namespace engine
