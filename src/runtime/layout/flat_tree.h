#pragma once
// A UI tree flattened for the layout pass: its objects in depth-first order with their layout
// components, the values the pass reads from them as the last pass left them, and what each
// step of that pass worked out. A pass compares the live values with these in contiguous
// arrays and redoes only the steps a difference reaches (see flat_tree_pass.cpp).
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/layout.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/ui_controls.h"
#include "runtime/layout/node_bits.h"

namespace engine {

// The group internals the pass fills in, as the groups' own calculations would.
struct LayoutGroupAccess {
  static std::vector<RectTransform*>& children(LayoutGroup& g) { return g._rectChildren; }
  static float* totals(LayoutGroup& g, int property) {
    return property == 0 ? g._totalMin : property == 1 ? g._totalPreferred : g._totalFlexible;
  }
};

namespace flat {

// The fields of a rect transform that layout reads and writes; ten floats, no padding, so that
// a comparison of bits is a memcmp.
struct RectFields {
  Vector2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
};
static_assert(sizeof(RectFields) == 10 * sizeof(float));

RectFields ReadRect(const RectTransform& r);
void WriteRect(RectTransform& r, const RectFields& f);
inline bool SameBits(const RectFields& a, const RectFields& b) { return std::memcmp(&a, &b, sizeof(RectFields)) == 0; }

// Min, preferred, flexible.
struct Sizes {
  float v[3] = {0, 0, 0};
};

enum class GroupKind : uint8_t { Horizontal, Vertical, Grid };
enum class ContentKind : uint8_t { None, Image, RawImage, Text };

// Component settings as bits, so that "unchanged" means exactly the same value.
template <size_t N>
using Words = std::array<uint32_t, N>;

struct ElementWatch {
  LayoutElement* element = nullptr;
  int node = 0;
  int content = -1;  // its object's picture or label, when it is the object's one layout element
  bool live = false;
  Words<8> last{};  // ignoreLayout, the six sizes, priority
};

struct GroupWatch {
  LayoutGroup* group = nullptr;
  int node = 0;
  GroupKind kind = GroupKind::Horizontal;
  bool live = false;
  Words<19> last{};
  // What the pass worked out for it.
  std::vector<int> children;         // the nodes it lays out
  std::vector<Sizes> childSizes[2];  // their sizes, side by side for its steps
  Sizes totals[2];
};

struct FitterWatch {
  Component* fitter = nullptr;  // a ContentSizeFitter or an AspectRatioFitter
  int node = 0;
  bool aspect = false;
  bool live = false;
  Words<2> last{};
};

struct ContentWatch {
  Component* content = nullptr;
  int node = 0;
  ContentKind kind = ContentKind::None;
  bool live = false;
  // A picture's sprite or texture and its size; a label's font size, rich-text flag and text.
  const void* pointer = nullptr;
  uint32_t a = 0, b = 0;
  std::string text;
  int element = -1;  // the object's one layout element taking part, if it has one
};

// Of an object's layout elements (its layout elements and its group), in component order.
struct ElementRef {
  bool isGroup = false;
  int index = 0;
};

struct Node {
  GameObject* go = nullptr;
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;  // when it is a root canvas
  int parent = -1;
  int end = 0;  // one past the last node of its subtree
  bool rootCanvas = false;
  bool active = false;
  bool destroyRequested = false;
  int group = -1;                               // its group's watch, when it has one
  int content = -1;                             // its picture's or label's watch
  uint32_t elementsBegin = 0, elementsEnd = 0;  // in FlatTree::elementRefs
  uint32_t fittersBegin = 0, fittersEnd = 0;    // in FlatTree::fitters, in component order
};

// A root canvas and the scaler its scale follows from.
struct CanvasWatch {
  int node = 0;
  Canvas* canvas = nullptr;
  const CanvasScaler* scaler = nullptr;
  Words<5> last{};
};

// What the pass left in an object: its rect transform's fields and its local position.
struct Left {
  RectFields rect;
  Vector2 local;
};

// A rect watch: the objects whose fields are compared on every pass.
struct RectWatch {
  RectTransform* rect;
  GameObject* go;
  int node;
  Left left;  // beside the pointers, as the scan reads both
};

struct FlatTree {
  uint64_t generation = 0;  // HierarchyGeneration() it was built at
  std::vector<Node> nodes;
  std::vector<RectWatch> rects;
  std::vector<ElementWatch> elements;
  std::vector<ElementRef> elementRefs;
  std::vector<GroupWatch> groups;
  std::vector<FitterWatch> fitters;
  std::vector<ContentWatch> contents;
  std::vector<int> contentsAlone;  // those without one layout element of their own
  std::vector<CanvasWatch> canvases;
  bool laidOut = false;  // a pass has run since it was built
  bool rescale = false;  // a scaler may have started or stopped taking part

  // Per node.
  std::vector<int> rectOf;    // its rect watch, when it has a rect transform
  std::vector<float> scale;   // a root canvas's scale factor
  std::vector<int> placedBy;  // the group node that lays it out, or -1
  std::vector<int> slot;      // its place among that group's children
  // Each step's input and output rects, the parent size it saw and the size it gave.
  std::vector<RectFields> in[2], out[2];
  std::vector<Vector2> parentSize[2], size[2];
  std::vector<Sizes> sizes[2];                 // the aggregate of its elements
  std::vector<Vector2> finalSize, finalPivot;  // of the placement, for the children
  Vector2 topSize, topPivot, screen;

  // Steps to redo this pass, and objects the pass changed (their new values are next pass's input).
  NodeBits calc[2], control[2], place, carry, dirty;
  // Of the objects whose placement step runs: those whose own inputs changed, and those whose
  // group's placement of them must be redone (a group's step may run for its children only).
  NodeBits own[2], child[2];
  NodeBits regroup;  // groups whose children's choice to be left out changed
};

// The flat form of the tree at `top`, or null when a component of it is one the flat pass does
// not know (the caller then runs the components' own calculations).
std::unique_ptr<FlatTree> BuildFlatTree(GameObject& top);

// What decides a tree's flat form: its objects in order with their activity and child counts,
// and their components with whether each takes part. While it stays the same a flat tree holds,
// whatever else in the scenes changed the generation.
void ShapeOf(const GameObject& top, std::vector<uintptr_t>& out);

// Lays the tree out. The caller checks the generation first, and the shape when it changed.
void RunFlatPass(FlatTree& tree);

// The size and pivot of the rectangle the tree's top object sits in (the screen's, in its
// canvas's units, at the top of a scene).
void TopParent(const GameObject& top, Vector2& size, Vector2& pivot);

}  // namespace flat
}  // namespace engine
