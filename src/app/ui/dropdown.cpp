/*
 * Opens and closes sections by changing their height and the opacity of their content.
 * TryChangeState hands the request to the group above, if there is one, and the group calls back
 * Show or Hide; in NewDropdownMenuElement both end in Switch, which either jumps to the end state
 * or records a start that Update then animates frame by frame. Since a running animation ignores
 * such requests, ChangeState reads IsShowed after its calls and records what the section did.
 */
#include "app/ui/dropdown.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

void AbstractDropdownMenuElement::TryChangeState() {
  if (auto* group = Group())
    group->ChangeState(this);
  else if (IsShowed())
    Hide(false);
  else
    Show(false);
}

DropdownMenuParent* AbstractDropdownMenuElement::Group() {
  // The search starts at the parent object and its result is kept, even when no group was found.
  // Without a parent yet, the next call tries again.
  if (!_parentSearched && gameObject() && gameObject()->parent()) {
    _dropdownMenuParent = gameObject()->parent()->GetComponentInParent<DropdownMenuParent>();
    _parentSearched = true;
  }
  return _dropdownMenuParent.Get();
}

float AbstractDropdownMenuElement::height() const {
  auto* rect = GetComponent<engine::RectTransform>();
  return rect ? rect->rect().height : 0.0f;
}

void AbstractDropdownMenuElement::SetHeight(float value) {
  if (auto* rect = GetComponent<engine::RectTransform>())
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, value);
}

engine::CanvasGroup* AbstractDropdownMenuElement::ContentGroup() {
  if (!_contentCanvasGroup && dropdownContent)
    _contentCanvasGroup = dropdownContent->gameObject()->GetOrAddComponent<engine::CanvasGroup>();
  return _contentCanvasGroup.Get();
}

engine::Canvas* AbstractDropdownMenuElement::ContentCanvas() {
  if (!_contentCanvas && dropdownContent)
    _contentCanvas = dropdownContent->gameObject()->GetOrAddComponent<engine::Canvas>();
  return _contentCanvas.Get();
}

void NewDropdownMenuElement::Switch(bool open, bool momental) {
  // Taken even while an animation runs, which it cancels. A zero duration has to end here, since
  // the steps divide by a share of it.
  if (momental || duration == 0) {
    _animationRun = false;
    SetHeight(open ? maxHight() : minHight());
    if (auto* group = ContentGroup()) group->alpha = open ? 1.0f : 0.0f;
    _isOpen = open;
    return;
  }
  if (_animationRun) return;
  _animationRun = true;
  _target = open;
  _step = 0;
  _t = 0;
  _fromHeight = height();
  _fromAlpha = ContentGroup() ? ContentGroup()->alpha : 0.0f;
}

// Opening: size, then alpha; closing: alpha, then size. Each returns whether its step ended.
bool NewDropdownMenuElement::StepSize() {
  // Sizing gets 70% of the time: 0.21 s of the default 0.3 s, so a section growing from 40 to 140
  // stands at 90 after 0.105 s. The target is read anew each frame, so content that changes size
  // midway is followed.
  const float length = duration * 0.7f;
  const float target = _target ? maxHight() : minHight();
  _t = std::min(_t + static_cast<float>(engine::Time::deltaTime()), length);
  const float h = _fromHeight + (target - _fromHeight) * (_t / length);
  SetHeight(h);
  ProgressChange();
  return (h - target) * (h - target) < 1e-10f || _t >= length;
}

bool NewDropdownMenuElement::StepAlpha() {
  const float length = duration * 0.3f;
  const float target = _target ? 1.0f : 0.0f;
  auto* group = ContentGroup();
  if (!group) return true;
  _t = std::min(_t + static_cast<float>(engine::Time::deltaTime()), length);
  group->alpha = _fromAlpha + (target - _fromAlpha) * (_t / length);
  return group->alpha == target || _t >= length;
}

void NewDropdownMenuElement::Update() {
  if (!_animationRun) {
    // Follows a content whose size changed since.
    const float want = _isOpen ? maxHight() : minHight();
    if (height() != want) SetHeight(want);
    return;
  }
  const bool sizeFirst = _target;
  // Opening sizes in step 0 and fades in step 1; closing has sizeFirst false, so step 0 fades and
  // step 1 sizes.
  const bool sizeNow = (_step == 0) == sizeFirst;
  if (!(sizeNow ? StepSize() : StepAlpha())) return;
  if (auto* group = ContentGroup(); group && !sizeNow) group->alpha = _target ? 1.0f : 0.0f;
  if (_step == 0) {
    _step = 1;
    _t = 0;
    _fromHeight = height();
    _fromAlpha = ContentGroup() ? ContentGroup()->alpha : 0.0f;
    return;
  }
  ProgressChange();
  _animationRun = false;
  _isOpen = _target;
}

void NewDropdownMenuElement::ProgressChange() {
  const float span = maxHight() - minHight();
  // Height and opacity count half each: between limits 40 and 140, a height of 90 with alpha 0
  // gives 0.25.
  const float sized = span > 0 ? std::clamp((height() - minHight()) / span, 0.0f, 1.0f) : 0.0f;
  const float alpha = ContentGroup() ? ContentGroup()->alpha : 0.0f;
  OnProgressorChange.Invoke(0.5f * sized + 0.5f * alpha);
}

void DropdownMenuParent::ChangeState(IDropdown* e) {
  if (!e) return;
  if (allowMultipleOpening) {
    if (e->IsShowed())
      e->Hide(false);
    else
      e->Show(false);
    // What the element did, not what was asked: an animating one ignores the request.
    if (e->IsShowed())
      _openedElements.insert(e);
    else
      _openedElements.erase(e);
    return;
  }
  if (e == _openedElement) {
    e->Hide(false);
    // A section still opening ignores Hide, so it stays recorded as the open one.
    if (!e->IsShowed()) _openedElement = nullptr;
    return;
  }
  if (_openedElement) {
    _openedElement->Hide(false);
    if (_openedElement->IsShowed()) return;  // it could not close now: opening another would make two
    _openedElement = nullptr;
  }
  e->Show(false);
  if (e->IsShowed()) _openedElement = e;
}

void DropdownMenuParent::HideAll() {
  // Both records are gone through whatever the mode, because SetAllowMultipleOpening changes the
  // mode before it calls this.
  if (_openedElement) _openedElement->Hide(false);
  for (IDropdown* e : _openedElements) e->Hide(false);
  _openedElement = nullptr;
  _openedElements.clear();
}
