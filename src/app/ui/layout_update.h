#pragma once
// A light layout engine: a panel stacks its children and resizes itself, only in the two
// frames after something asked for it (or always, when set). Requests travel up to the parent
// layouts, so a child that changed size has every panel above it recomputed.
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/geometry.h"
#include "platform/engine/layout.h"
#include "platform/engine/object.h"
#include "platform/engine/rect_transform.h"

class ILayoutUpdate {
 public:
  virtual ~ILayoutUpdate() = default;
  virtual void UpdateLayout() = 0;
};

// The nearest layout among the ancestors of `object` (not on it).
ILayoutUpdate* ParentLayoutOf(const engine::GameObject* object);

// The request marks shared by both layouts.
class LayoutRequests : public engine::Component, public ILayoutUpdate {
 public:
  bool isAlwaysUpdate = false;

  void UpdateLayout() override;
  void OnEnable() override { UpdateLayout(); }
  void LateUpdate() override;

 protected:
  virtual void LayoutPass() = 0;

 private:
  bool _isFrameUpdated = false;
  bool _isPreviousFrameUpdated = false;
};

struct Padding {
  float Left = 0, Right = 0, Top = 0, Bottom = 0;
};

class UILayout : public LayoutRequests {
 public:
  enum class Type { None = 0, Vertical = 1, Horizontal = 2 };
  Type type = Type::None;
  engine::Vector2 spacing;
  engine::Vector2 minSize;
  Padding padding;

 protected:
  void LayoutPass() override;

 private:
  void Vertical(engine::RectTransform& panel);
  void Horizontal(engine::RectTransform& panel);
};

class LayoutUpdater : public LayoutRequests {
 public:
  engine::Handle<engine::VerticalLayoutGroup> layoutGroup;
  engine::Handle<engine::HorizontalLayoutGroup> horizontalLayoutGroup;
  engine::Handle<engine::ContentSizeFitter> sizeFitter;
  bool isHorisontalLayout = false;
  bool useCustomHeightFitter = false;
  bool useCustomVerticalLayout = false;
  float spacing = 0;
  float horizontalPadding = 0;

 protected:
  void LayoutPass() override;
};

// Asks the nearest layout above it for a layout (e.g. when its own content changed).
class LayoutUpdaterSignaller : public engine::Component {
 public:
  void TryUpdateLayout();
};

// Fires its event when its children change (added, removed, reordered, shown or hidden).
class ChildHasUpdated : public engine::Component {
 public:
  engine::UnityEvent<> OnChildrenUpdated;
  void Start() override { _signature = Signature(); }
  void LateUpdate() override;

 private:
  std::size_t Signature() const;
  std::size_t _signature = 0;
};
