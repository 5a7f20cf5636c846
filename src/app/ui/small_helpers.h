#pragma once
// Small helpers of the screens: a menu button's colour, a fading panel, an expandable height
// and an aspect ratio taken from the image's sprite.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class TopMenuBtnStyle : public engine::Component {
 public:
  engine::Handle<engine::Image> img;
  engine::Color selectColor{1, 1, 1, 1};
  engine::Color unSelectColor{0, 74.0f / 255.0f, 1, 1};
  void UpdateStyle(bool newStyle) {
    if (img) img->color = newStyle ? selectColor : unSelectColor;
  }
};

// Fades its canvas group in or out over `_duration` (frame time), then sets its input flags.
class CanvasGroupFade : public engine::Component {
 public:
  float _duration = 0.3f;

  void Show() { ApplyState(true); }
  void Hide() { ApplyState(false); }
  void ApplyState(bool newState);
  void Activ(bool state);
  void Update() override;

 private:
  engine::CanvasGroup* Group();
  engine::Handle<engine::CanvasGroup> _canvasGroup;
  bool _fading = false;
  bool _target = false;
};

namespace TesmarGroup::Utiles::UI {

// Grows its height by `expandableHeight` times the change of the value it is given.
class ContentExpander : public engine::Component {
 public:
  float expandableHeight = 0;
  void Expand(float procent);
  float procent() const { return _procent; }

 private:
  float _procent = 0;
};

}  // namespace TesmarGroup::Utiles::UI

class CorrectAspectRatioFitter : public engine::Component {
 public:
  void Start() override { CorrectAspectRatio(); }
  void CorrectAspectRatio();
};
