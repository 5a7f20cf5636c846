/*
 * Shows and hides UI containers, at once or as a fade over several frames, and lets views announce
 * each stage as a message. Show and Hide set the state, call the start hook and then either finish
 * directly or start the Animate coroutine, which moves the progress and calls Finish. The
 * generation number ties them together: each accepted show or hide raises it, and older work that
 * sees a different number stops. Apply copies state and progress to the canvas group, so it must
 * follow each change of them.
 */
#include <algorithm>

#include "platform/engine/debug.h"
#include "platform/engine/task.h"
#include "platform/engine/time.h"
#include "platform/ui_views.h"

namespace ui {

// Lets the Animate coroutine, a free function, reach the container's generation, progress, Apply
// and Finish.
struct ContainerAccess {
  static int generation(const UIContainer& c) { return c._generation; }
  static float& progress(UIContainer& c) { return c._progress; }
  static void Apply(UIContainer& c) { c.Apply(); }
  static void Finish(UIContainer& c, bool show) { c.Finish(show); }
};

namespace {

// Runs over frames in unscaled time; a newer show or hide (a new generation) ends it.
engine::Task<void> Animate(engine::Handle<UIContainer> handle, int generation, bool show) {
  const double start = engine::Time::unscaledTime();
  const int64_t startFrame = engine::Time::frameCount();
  const float from = handle ? ContainerAccess::progress(*handle) : 0.0f;
  for (;;) {
    co_await engine::NextFrame();
    UIContainer* c = handle.Get();
    // The container may have been destroyed, or shown or hidden again, during the wait, so both
    // are checked before it is touched.
    if (!c || ContainerAccess::generation(*c) != generation) co_return;
    const double duration = show ? c->showDuration : c->hideDuration;
    const double elapsed = engine::Time::unscaledTime() - start;
    // A fade that begins part way has less to cover: a hide from progress 0.4 with a duration of 1
    // second ends after 0.4 seconds.
    const float distance = show ? 1.0f - from : from;
    float moved = duration > 0 ? static_cast<float>(elapsed / duration) : 1.0f;
    // At least one frame passes, so neither show nor hide is ever instant.
    const bool done = engine::Time::frameCount() > startFrame && moved >= distance;
    // Capped so that a long frame cannot carry the progress past 0 or 1.
    moved = std::min(moved, distance);
    ContainerAccess::progress(*c) = show ? from + moved : from - moved;
    ContainerAccess::Apply(*c);
    if (done) {
      ContainerAccess::Finish(*c, show);
      co_return;
    }
  }
}

}  // namespace

void UIContainer::SetInitialState(VisibilityState state, float progress) {
  _state = state;
  _progress = progress;
  Apply();
}

// Does nothing if already visible, or if showing unless instant is asked for; an instant call cuts
// a running fade short.
void UIContainer::Show(bool instant) {
  if (!instant && (_state == VisibilityState::Showing || _state == VisibilityState::Visible)) return;
  if (instant && _state == VisibilityState::Visible) return;
  const bool wasHidden = _state == VisibilityState::Hidden;
  ++_generation;
  const int generation = _generation;
  if (gameObject() && !gameObject()->activeSelf()) {
    _state = VisibilityState::Showing;  // tells a first Awake that a show is under way
    gameObject()->SetActive(true);
    if (_generation != generation) return;  // a hook hid it again
  }
  // Only a show from Hidden starts at 0. One that interrupts a hide goes on from the current
  // progress, so the view does not jump.
  if (wasHidden) _progress = 0;
  _state = VisibilityState::Showing;
  Apply();
  OnShowStarted();
  // The start hook may have called Hide, and going on would undo that newer call.
  if (_generation != generation) return;
  if (instant) {
    _progress = 1;
    Finish(true);
    return;
  }
  Animate(engine::Handle<UIContainer>(this), generation, true).Forget("show " + name());
}

// Mirrors Show, and the progress is kept, so a hide during a show fades back from where it was.
void UIContainer::Hide(bool instant) {
  if (_state == VisibilityState::Hidden) return;
  if (!instant && _state == VisibilityState::Hiding) return;
  ++_generation;
  const int generation = _generation;
  _state = VisibilityState::Hiding;
  OnHideStarted();
  if (_generation != generation) return;
  if (instant) {
    _progress = 0;
    Finish(false);
    return;
  }
  Animate(engine::Handle<UIContainer>(this), generation, false).Forget("hide " + name());
}

void UIContainer::Finish(bool show) {
  _state = show ? VisibilityState::Visible : VisibilityState::Hidden;
  _progress = show ? 1.0f : 0.0f;
  Apply();
  if (show) {
    OnShowFinished();
    return;
  }
  // Deactivating the object can run other code that destroys this container, so the handle is
  // tested before the last hook is called.
  engine::Handle<UIContainer> self(this);
  if (disableGameObjectWhenHidden && gameObject()) gameObject()->SetActive(false);
  if (self) OnHideFinished();
}

void UIContainer::Apply() {
  if (!gameObject()) return;
  if (auto* group = gameObject()->GetComponent<engine::CanvasGroup>()) {
    group->alpha = _progress;
    // A view coming in takes taps already (a person taps what they see); one going away does not.
    group->interactable = _state == VisibilityState::Visible || _state == VisibilityState::Showing;
    // Blocks taps until fully hidden, so during a fade out they do not reach what lies beneath.
    group->blocksRaycasts = _state != VisibilityState::Hidden;
  }
}

// ---------------------------------------------------------------- views

void UIView::Awake() {
  // Show sets Showing before it activates the object. Without this test, a view with startHidden
  // would hide itself again on its first show.
  if (visibility() == VisibilityState::Showing) return;  // woken by Show
  if (startHidden) {
    SetInitialState(VisibilityState::Hidden, 0);
    if (disableGameObjectWhenHidden) gameObject()->SetActive(false);
  } else {
    SetInitialState(VisibilityState::Visible, 1);
  }
}

void UIView::Notify(std::string_view kind) {
  ViewMessage m{viewCategory, viewName, std::string(kind), gameObject()};
  Views::Messages().Invoke(m);
}

void UIView::OnShowStarted() { Notify(kShow); }
void UIView::OnShowFinished() { Notify(kShown); }
void UIView::OnHideStarted() { Notify(kHide); }
void UIView::OnHideFinished() { Notify(kHidden); }

}  // namespace ui
