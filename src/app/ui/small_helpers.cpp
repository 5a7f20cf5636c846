/*
 * Changes opacity, height and aspect ratio for small screen parts. ApplyState only sets a fade's
 * goal, and Update moves the opacity there and then switches input through Activ; the other two
 * helpers act within the call.
 */
#include "app/ui/small_helpers.h"

#include <algorithm>

#include "platform/engine/layout.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/time.h"

engine::CanvasGroup* CanvasGroupFade::Group() {
  if (!_canvasGroup) _canvasGroup = GetComponent<engine::CanvasGroup>();
  return _canvasGroup.Get();
}

void CanvasGroupFade::ApplyState(bool newState) {
  if (!Group()) return;
  _target = newState;
  _fading = true;
  // Without a duration the fade ends within this call, as Update then takes a full step of 1.
  if (_duration <= 0) Update();
}

void CanvasGroupFade::Activ(bool state) {
  if (auto* group = Group()) group->interactable = group->blocksRaycasts = state;
}

void CanvasGroupFade::Update() {
  auto* group = Group();
  if (!_fading || !group) return;
  const float target = _target ? 1.0f : 0.0f;
  const float step = _duration > 0 ? static_cast<float>(engine::Time::deltaTime()) / _duration : 1.0f;
  // With 0.3 s, a frame of 0.03 s moves alpha by 0.1. The limits make it land exactly on the
  // target, which the comparison below relies on.
  group->alpha = _target ? std::min(target, group->alpha + step) : std::max(target, group->alpha - step);
  if (group->alpha != target) return;
  _fading = false;
  Activ(_target);
}

namespace TesmarGroup::Utiles::UI {

// The frame tick that grew the height by a random amount each frame is gone: only Expand
// changes the height.
void ContentExpander::Expand(float procent) {
  // Applies the difference: with expandableHeight 200, going from 0 to 0.5 adds 100 and returning
  // to 0 removes it.
  if (auto* rect = GetComponent<engine::RectTransform>())
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                    rect->rect().height + expandableHeight * (procent - _procent));
  _procent = procent;
}

}  // namespace TesmarGroup::Utiles::UI

void CorrectAspectRatioFitter::CorrectAspectRatio() {
  auto* image = GetComponent<engine::Image>();
  auto* fitter = GetComponent<engine::AspectRatioFitter>();
  if (!image || !image->sprite || !fitter || image->sprite->rect.height == 0) return;
  fitter->aspectRatio = image->sprite->rect.width / image->sprite->rect.height;
}
