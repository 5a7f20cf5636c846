/*
 * Keeps a content file's texts and finds its objects by path. IndexPath derives an object's hash
 * from its parent's, so parents must be indexed first, and puts the object in an open-addressing
 * table. Find hashes the spelled path the same way, then compares names, since equal hashes alone
 * prove nothing.
 */
#include "runtime/content/content_tree.h"

#include <algorithm>

namespace runtime {

namespace {

// Paths are hashed as they are spelled ("Panel/Button"): FNV-1a, which continues from a parent's
// hash, so that no object's path is ever spelled out to be found.
constexpr uint64_t kPathHashStart = 14695981039346656037ull;
// Hashing "Panel", "/" and "Button" in turn equals hashing "Panel/Button" whole, which is why
// IndexPath and Find agree. Unsigned bytes keep the result independent of the signedness of char.
uint64_t HashMore(uint64_t hash, std::string_view text) {
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

}  // namespace

std::string_view ContentTree::Keep(std::string_view text) {
  // Blocks are never resized, so views handed out earlier stay valid. What is left of the old
  // block goes unused, and a text above 16384 bytes gets a block of exactly its size.
  if (text.size() > _textRoom) {
    const size_t size = std::max(text.size(), kTextBlock);
    _textBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    _textNext = _textBlocks.back().get();
    _textRoom = size;
  }
  char* kept = _textNext;
  std::copy(text.begin(), text.end(), kept);
  _textNext += text.size();
  _textRoom -= text.size();
  return {kept, text.size()};
}

std::string ContentTree::PathOf(int object) const {
  if (IsTemplateRoot(object)) return "";
  const int parent = PathParent(object);
  const std::string name(objects[object].name);
  return parent < 0 ? name : PathOf(parent) + "/" + name;
}

std::string ContentTree::PointerAt(int parent, int place) const {
  if (parent < 0) return isTemplate ? "/root" : "/objects/" + std::to_string(place);
  return PointerOf(parent) + "/children/" + std::to_string(place);
}

void ContentTree::IndexPath(int object) {
  ObjectEntry& entry = objects[object];
  const int parent = PathParent(object);
  entry.pathHash = IsTemplateRoot(object) ? kPathHashStart
                   : parent < 0           ? HashMore(kPathHashStart, entry.name)
                                          : HashMore(HashMore(objects[parent].pathHash, "/"), entry.name);
  // Staying at most half full guarantees the free slot that ends the probing here and in Find.
  // With 64 slots, the 33rd path makes the table grow, as 66 > 64.
  if (2 * (_indexed + 1) > _slots.size()) Grow();
  const size_t mask = _slots.size() - 1;
  for (size_t slot = entry.pathHash & mask;; slot = (slot + 1) & mask) {
    const int held = _slots[slot];
    if (held < 0) {
      _slots[slot] = object;
      ++_indexed;
      return;
    }
    if (objects[held].pathHash == entry.pathHash && SamePath(held, object)) return;
  }
}

void ContentTree::Grow() {
  std::vector<int> old = std::move(_slots);
  // Sizes start at 64 and double, so they stay powers of two and size - 1 works as a bit mask.
  _slots.assign(std::max<size_t>(64, 2 * old.size()), -1);
  const size_t mask = _slots.size() - 1;
  // The paths held are distinct: each goes to its first free slot.
  for (int held : old) {
    if (held < 0) continue;
    size_t slot = objects[held].pathHash & mask;
    while (_slots[slot] >= 0) slot = (slot + 1) & mask;
    _slots[slot] = held;
  }
}

int ContentTree::Find(std::string_view path) const {
  if (_slots.empty()) return -1;
  const uint64_t hash = HashMore(kPathHashStart, path);
  const size_t mask = _slots.size() - 1;
  for (size_t slot = hash & mask; _slots[slot] >= 0; slot = (slot + 1) & mask) {
    const int held = _slots[slot];
    if (objects[held].pathHash == hash && PathIs(held, path)) return held;
  }
  return -1;
}

bool ContentTree::PathIs(int object, std::string_view path) const {
  if (IsTemplateRoot(object)) return path.empty();
  const std::string_view name = objects[object].name;
  const int parent = PathParent(object);
  if (parent < 0) return path == name;
  // Matched from the end: in "Panel/Button" the name "Button" leaves index 12 - 6 - 1 = 5 for the
  // '/', and "Panel" goes to the parent.
  if (path.size() < name.size() + 1 || !path.ends_with(name) || path[path.size() - name.size() - 1] != '/')
    return false;
  return PathIs(parent, path.substr(0, path.size() - name.size() - 1));
}

bool ContentTree::SamePath(int a, int b) const {
  if (a == b) return true;
  if (IsTemplateRoot(a) || IsTemplateRoot(b)) return IsTemplateRoot(a) && IsTemplateRoot(b);
  const int pa = PathParent(a), pb = PathParent(b);
  if (objects[a].name != objects[b].name || (pa < 0) != (pb < 0)) return false;
  return pa < 0 || SamePath(pa, pb);
}

}  // namespace runtime
