/*
 * Turns scroll positions into the header's animation bool. Each proxy listens to its scroll area,
 * compares the content's offset with its thresholds and raises Scrolling; while enabled,
 * ProfileScrolling subscribes to its proxies and maps the direction to true or false.
 */
#include "app/profile/profile_scrolling.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/rect_transform.h"

engine::ScrollRect* ProfileScrollProxy::ScrollRect() {
  // The flag is set even when nothing is found, so a missing scroll area is not searched for
  // again, and one added later is not noticed.
  if (!_lookedUp) {
    _scrollRect = engine::Handle<engine::ScrollRect>(GetComponent<engine::ScrollRect>());
    _lookedUp = true;
  }
  return _scrollRect.Get();
}

void ProfileScrollProxy::Awake() {
  // The scroll area's listener list cannot drop one listener: it stays, and reports only
  // while this proxy is enabled and alive.
  if (engine::ScrollRect* scroll = ScrollRect()) {
    // The listener can outlive the proxy, so it holds a handle and not this; after destruction Get
    // gives null and the call ends there.
    engine::Handle<ProfileScrollProxy> self(this);
    scroll->onValueChanged.AddListener([self](engine::Vector2 value) {
      if (ProfileScrollProxy* proxy = self.Get()) proxy->OnScroll(value);
    });
  }
}

void ProfileScrollProxy::OnScroll(engine::Vector2 value) {
  if (!_listening) return;
  // A value of exactly 0 or 1 reports nothing, whatever the content's offset.
  if (value.y == 0 || value.y == 1) return;
  engine::ScrollRect* scroll = ScrollRect();
  if (!scroll || !scroll->content) return;
  const float y = scroll->content->anchoredPosition.y;
  // With the defaults 600 and 0, an offset of 650 sends (0, 1), -5 sends (0, -1), and 300 sends
  // neither, so the last state stays. The upper threshold must not be below the lower, or one
  // offset could send both.
  if (y > upScrollThreshold) Scrolling.Invoke(this, {0, 1});
  if (y <= downScrollThreshold) Scrolling.Invoke(this, {0, -1});
}

void ProfileScrolling::OnEnable() {
  for (auto& proxy : scrollRects)
    if (proxy)
      proxy->Scrolling.Subscribe(this, [this](ProfileScrollProxy*, engine::Vector2 direction) {
        // Invoked on every report beyond a threshold, not just on crossing it, so listeners must
        // bear the same value repeatedly.
        if (direction.y > 0) onChangeAnimation.Invoke(true);
        if (direction.y < 0) onChangeAnimation.Invoke(false);
      });
}

void ProfileScrolling::OnDisable() {
  for (auto& proxy : scrollRects)
    if (proxy) proxy->Scrolling.UnsubscribeAll(this);
}

namespace {

const engine::ComponentType& kProfileScrollProxy =
    engine::RegisterComponent<ProfileScrollProxy>("ProfileScrollProxy")
        .Field("upScrollThreshold", &ProfileScrollProxy::upScrollThreshold)
        .Field("downScrollThreshold", &ProfileScrollProxy::downScrollThreshold);

const engine::ComponentType& kProfileScrolling = engine::RegisterComponent<ProfileScrolling>("ProfileScrolling")
                                                     .Field("onChangeAnimation", &ProfileScrolling::onChangeAnimation)
                                                     .Field("scrollRects", &ProfileScrolling::scrollRects);

}  // namespace
