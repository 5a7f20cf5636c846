/*
 * Fades a canvas group to transparent by a coroutine that recomputes alpha from the real-time
 * clock each frame. TipFader resets its tip to opaque when enabled and then calls FadeOut on the
 * tip's CanvasGroupFader, which replaces a fade still in progress.
 */
#include "app/engagement/tips/tip_fader.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_controls.h"

void CanvasGroupFader::FadeOut() {
  // Two fades at once would both write alpha, so the earlier one is stopped first.
  StopCoroutine(_fade);
  _fade = StartCoroutine(Fade(), "tip fade");
}

engine::Task<void> CanvasGroupFader::Fade() {
  auto* group = gameObject()->GetComponent<engine::CanvasGroup>();
  if (!group) co_return;
  if (delay > 0) co_await engine::WaitForSecondsRealtime(delay);
  // Taken after the delay, so that the delay does not eat into the fade.
  const double start = engine::Time::realtimeSinceStartup();
  while (true) {
    // A quarter second into a duration of 1 gives t 0.25 and alpha 0.75. A duration of 0 or less
    // gives t 1, which hides the group at once.
    const double t = duration > 0 ? (engine::Time::realtimeSinceStartup() - start) / duration : 1;
    group->alpha = static_cast<float>(std::clamp(1 - t, 0.0, 1.0));
    if (t >= 1) co_return;
    co_await engine::NextFrame();
  }
}

void TipFader::OnEnable() {
  if (!tip) return;
  // Fade leaves alpha alone during its delay, so without this a tip faded earlier would stay
  // invisible until then.
  if (auto* group = tip->GetComponent<engine::CanvasGroup>()) group->alpha = 1;
  if (auto* fader = tip->GetComponent<CanvasGroupFader>()) fader->FadeOut();
}

namespace {
const engine::ComponentType& kCanvasGroupFader = engine::RegisterComponent<CanvasGroupFader>("CanvasGroupFader")
                                                     .Field("delay", &CanvasGroupFader::delay)
                                                     .Field("duration", &CanvasGroupFader::duration)
                                                     .Operation("FadeOut", &CanvasGroupFader::FadeOut);
const engine::ComponentType& kTipFader = engine::RegisterComponent<TipFader>("TipFader").Field("tip", &TipFader::tip);
}  // namespace
