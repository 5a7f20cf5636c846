/*
 * Runs the opening and closing of a dropdown section as one tween sequence, or jumps straight to
 * the end state when momental. Both directions share `_sequence`, killed before a new one starts,
 * and `_showing`, which tells ProgressChange which way to count.
 */
#include "app/ui/tweened_dropdown.h"

#include "platform/engine/rect_transform.h"

bool DropdownMenuElement::IsShowed() const {
  auto* content = dropdownContent.Get();
  auto* canvas = content ? content->GetComponent<engine::Canvas>() : nullptr;
  return canvas && canvas->enabled();
}

tween::Tween DropdownMenuElement::HeightTo(float target) {
  return tween::To(
      this, [this] { return height(); }, [this](float h) { SetHeight(h); }, target, duration);
}

tween::Tween DropdownMenuElement::AlphaTo(float target) {
  return tween::To(
      this, [this] { return ContentGroup() ? ContentGroup()->alpha : 0.0f; },
      [this](float a) {
        if (auto* group = ContentGroup()) group->alpha = a;
      },
      target, duration);
}

void DropdownMenuElement::Show(bool momental) {
  _sequence.Kill();
  _showing = true;
  auto* canvas = ContentCanvas();
  if (momental) {
    SetHeight(maxHight());
    if (auto* group = ContentGroup()) group->alpha = 1;
    if (canvas) canvas->SetEnabled(true);
    OnProgressorChange.Invoke(1);
    return;
  }
  // Switched on before the tweens, so IsShowed is already true while the section is still growing.
  if (canvas) canvas->SetEnabled(true);
  _sequence = tween::NewSequence(this);
  _sequence.Append(HeightTo(maxHight())).Append(AlphaTo(1)).OnUpdate([this] { ProgressChange(); });
}

void DropdownMenuElement::Hide(bool momental) {
  _sequence.Kill();
  _showing = false;
  auto* canvas = ContentCanvas();
  if (momental) {
    SetHeight(minHight());
    if (auto* group = ContentGroup()) group->alpha = 0;
    if (canvas) canvas->SetEnabled(false);
    OnProgressorChange.Invoke(0);
    return;
  }
  _sequence = tween::NewSequence(this);
  // The completion callback runs later, so it holds a handle it can test instead of the raw
  // pointer.
  engine::Handle<engine::Canvas> content(canvas);
  _sequence.Append(AlphaTo(0))
      .Append(HeightTo(minHight()))
      .OnUpdate([this] { ProgressChange(); })
      .OnComplete([content] {
        if (content) content->SetEnabled(false);
      });
}

// With two 0.3 s tweens, 0.15 s elapsed gives p = 0.25: opening reports 0.25, closing 0.75. A
// zero-length sequence counts as finished, avoiding a division by zero.
void DropdownMenuElement::ProgressChange() {
  const double length = _sequence.Duration();
  const float p = length > 0 ? static_cast<float>(_sequence.Elapsed() / length) : 1.0f;
  OnProgressorChange.Invoke(_showing ? p : 1 - p);
}
