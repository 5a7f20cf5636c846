#pragma once
// A checked content file as the builders read it: its objects in file order (parents before
// children), their components and the checked field values, with the texts they name kept in
// blocks of the tree. Only the loader's own files see it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "runtime/content/content_loader.h"

namespace runtime {

// A component of the file; its checked fields are setters[firstSetter, firstSetter + setterCount).
struct ComponentEntry {
  const engine::ComponentType* type = nullptr;
  uint32_t firstSetter = 0;
  uint32_t setterCount = 0;
};

struct ObjectEntry {
  // Texts kept by the tree.
  std::string_view name;
  std::string_view tag;
  std::string_view templatePath;  // an instance of this template stands here
  int parent = -1;
  int place = 0;  // among its parent's children, or the scene's objects
  int layer = 0;
  bool active = true;
  engine::Vector3 position;
  engine::Quaternion rotation;
  engine::Vector3 scale{1, 1, 1};
  uint32_t firstComponent = 0;  // its components are components[firstComponent, + componentCount)
  uint32_t componentCount = 0;
  uint64_t pathHash = 0;  // of its path, see ContentTree::Find
};

class ContentTree {
 public:
  std::vector<ObjectEntry> objects;
  std::vector<ComponentEntry> components;
  std::vector<engine::FieldSetter> setters;
  std::vector<ContentFile::TemplateUse> templateUses;
  bool isTemplate = false;

  // A copy of `text` that lasts as long as the tree.
  std::string_view Keep(std::string_view text);

  bool IsTemplateRoot(int object) const { return isTemplate && object == 0; }
  // The object its path continues from, or -1 when its path is its name alone.
  int PathParent(int object) const {
    const int parent = objects[object].parent;
    return parent < 0 || IsTemplateRoot(parent) ? -1 : parent;
  }
  // From a scene root, or from a template's root ("" for the root itself).
  std::string PathOf(int object) const;
  // The JSON pointer of the object at `place` under `parent`.
  std::string PointerAt(int parent, int place) const;
  std::string PointerOf(int object) const { return PointerAt(objects[object].parent, objects[object].place); }

  // Makes `object` findable by its path, its parent's being known: objects are indexed in file
  // order, so a path already held keeps naming the earlier object.
  void IndexPath(int object);
  // The first object indexed whose path is `path`, or -1.
  int Find(std::string_view path) const;

 private:
  bool PathIs(int object, std::string_view path) const;
  bool SamePath(int a, int b) const;
  void Grow();

  std::vector<int> _slots;  // object indices by path hash, open addressing; -1 is free
  size_t _indexed = 0;      // slots held
  static constexpr size_t kTextBlock = 16 * 1024;
  std::vector<std::unique_ptr<char[]>> _textBlocks;
  char* _textNext = nullptr;
  size_t _textRoom = 0;
};

}  // namespace runtime
