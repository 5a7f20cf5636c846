#pragma once
// A section animated by tweens: opening grows it, then fades the content in; closing fades,
// shrinks, then switches the content's canvas off. Shown means the content's canvas is on.
#include "app/ui/dropdown.h"
#include "platform/tweening.h"

class DropdownMenuElement : public AbstractDropdownMenuElement {
 public:
  float duration = 0.3f;

  void Show(bool momental) override;
  void Hide(bool momental) override;
  bool IsShowed() const override;
  void OnDestroy() override { _sequence.Kill(); }

 protected:
  void ProgressChange() override;

 private:
  tween::Tween HeightTo(float target);
  tween::Tween AlphaTo(float target);

  tween::Sequence _sequence;
  bool _showing = false;
};
