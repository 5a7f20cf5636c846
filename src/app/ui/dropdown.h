#pragma once
// Collapsible sections: a header that stays and a content that opens below it, optionally in
// a group that keeps one section open at a time.
#include <set>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/ui_controls.h"

class DropdownMenuParent;

class IDropdown {
 public:
  virtual ~IDropdown() = default;
  virtual void Hide(bool momental) = 0;
  virtual void Show(bool momental) = 0;
  // Open, or opening: the state a running animation is heading to.
  virtual bool IsShowed() const = 0;
  virtual void TryChangeState() = 0;
};

class AbstractDropdownMenuElement : public engine::Component, public IDropdown {
 public:
  engine::UnityEvent<float> OnProgressorChange;  // how open the section is, 0..1
  engine::Handle<engine::RectTransform> buttonArea;
  engine::Handle<engine::RectTransform> dropdownContent;

  void TryChangeState() override;
  void Start() override { Hide(true); }

  float minHight() const { return buttonArea ? buttonArea->rect().height : 0.0f; }
  float maxHight() const { return minHight() + (dropdownContent ? dropdownContent->rect().height : 0.0f); }
  float height() const;

 protected:
  virtual void ProgressChange() = 0;
  void SetHeight(float value);
  engine::CanvasGroup* ContentGroup();
  engine::Canvas* ContentCanvas();

 private:
  DropdownMenuParent* Group();
  engine::Handle<DropdownMenuParent> _dropdownMenuParent;
  bool _parentSearched = false;
  engine::Handle<engine::Canvas> _contentCanvas;
  engine::Handle<engine::CanvasGroup> _contentCanvasGroup;
};

// Opens by growing, then fading the content in; closes the other way round. Requests that
// arrive while it animates are ignored.
class NewDropdownMenuElement : public AbstractDropdownMenuElement {
 public:
  float duration = 0.3f;

  void Show(bool momental) override { Switch(true, momental); }
  void Hide(bool momental) override { Switch(false, momental); }
  bool IsShowed() const override { return _animationRun ? _target : _isOpen; }
  bool animating() const { return _animationRun; }

  void Update() override;
  void OnDestroy() override { _animationRun = false; }

 protected:
  void ProgressChange() override;

 private:
  void Switch(bool open, bool momental);
  bool StepSize();
  bool StepAlpha();

  bool _isOpen = false;
  bool _animationRun = false;
  bool _target = false;
  int _step = 0;  // 0: the first step, 1: the second
  float _t = 0;
  float _fromHeight = 0, _fromAlpha = 0;
};

class DropdownMenuParent : public engine::Component {
 public:
  void ChangeState(IDropdown* actionElement);
  void HideAll();
  bool AllowMultipleOpening() const { return allowMultipleOpening; }
  void SetAllowMultipleOpening(bool value) {
    allowMultipleOpening = value;
    HideAll();
  }
  IDropdown* openedElement() const { return _openedElement; }
  const std::set<IDropdown*>& openedElements() const { return _openedElements; }

  bool allowMultipleOpening = false;

 private:
  IDropdown* _openedElement = nullptr;
  std::set<IDropdown*> _openedElements;
};
