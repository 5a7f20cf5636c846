/*
 * Finds which UI objects lie under a pointer and sends them press, click and drag events.
 * RaycastAll walks the loaded scenes, sorts the raycast targets topmost first and keeps those that
 * contain the point and are reachable. DeliverPointer takes the first hit, looks up through its
 * parents for a handler of each kind, and keeps the press and drag targets in the pointer's
 * PointerEventData between frames. It must therefore get the same data object from press to
 * release, once per frame.
 */
#include "runtime/input/ui_events.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/rect_transform.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "platform/ui_views.h"
#include "runtime/input/input_source.h"

namespace runtime {

namespace {
using engine::GameObject;
using engine::PointerEventData;

bool TakesRaycasts(const engine::Component& c) {
  if (!c.isActiveAndEnabled() || c.IsDestroyRequested()) return false;
  if (auto* i = dynamic_cast<const engine::Image*>(&c)) return i->raycastTarget;
  if (auto* r = dynamic_cast<const engine::RawImage*>(&c)) return r->raycastTarget;
  if (auto* t = dynamic_cast<const engine::Text*>(&c)) return t->raycastTarget;
  return false;
}

// Not under a canvas group that lets pointers through, nor on a view or popup that is hiding
// or hidden.
bool Reachable(const GameObject& go) {
  for (const GameObject* g = &go; g; g = g->parent()) {
    for (auto* group : g->GetComponents<engine::CanvasGroup>())
      if (group->isActiveAndEnabled() && !group->blocksRaycasts) return false;
    if (auto* c = g->GetComponent<ui::UIContainer>(); c && (c->isHiding() || c->isHidden())) return false;
  }
  return true;
}

// sequence is the position in the scene walk; being unique, it settles ties between equal canvas
// orders.
struct Candidate {
  GameObject* go;
  int order;
  size_t sequence;
};

// Walks the tree parent first, then children in order, so a later sequence means drawn later. A
// canvas on the way replaces the order inherited from above for itself and its subtree.
void Collect(GameObject* go, int order, std::vector<Candidate>& out) {
  if (!go->activeInHierarchy() || go->IsDestroyRequested()) return;
  if (auto* canvas = go->GetComponent<engine::Canvas>()) {
    if (!canvas->isActiveAndEnabled()) return;  // a canvas switched off draws nothing of its tree
    order = canvas->effectiveSortingOrder();
  }
  for (auto& c : go->components())
    if (TakesRaycasts(*c)) {
      out.push_back({go, order, out.size()});
      // One entry per object is enough, however many of its components take raycasts.
      break;
    }
  for (size_t i = 0; i < go->children().size(); ++i) Collect(go->children()[i].get(), order, out);
}

// Returns the nearest object, from go upwards, with a live component of the wanted kind, or null.
// This lets a press on a label reach the button that contains it.
template <class Handler>
GameObject* HandlerOf(GameObject* go) {
  for (GameObject* g = go; g; g = g->parent())
    for (auto& c : g->components())
      if (dynamic_cast<Handler*>(c.get()) && c->isActiveAndEnabled() && !c->IsDestroyRequested()) return g;
  return nullptr;
}

// Calls every live handler of the kind on `target`; false when it has none.
template <class Handler>
bool Execute(GameObject* target, PointerEventData& data, void (Handler::*call)(PointerEventData&)) {
  if (!target) return false;
  // Handlers are gathered as handles before any is called, since a call may destroy or switch off
  // others on the same object. Each is checked again just before its turn.
  std::vector<engine::Handle<engine::Component>> found;
  for (auto& c : target->components())
    if (dynamic_cast<Handler*>(c.get())) found.emplace_back(c.get());
  bool any = false;
  for (auto& h : found) {
    engine::Component* c = h.Get();
    if (!c || !c->isActiveAndEnabled() || c->IsDestroyRequested()) continue;
    (dynamic_cast<Handler*>(c)->*call)(data);
    any = true;
  }
  return any;
}

float Distance(engine::Vector2 a, engine::Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void DeliverPointer(PointerEventData& data, const engine::Touch& touch) {
  using namespace engine;
  const bool began = touch.phase == TouchPhase::Began;
  const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
  data.pointerId = touch.fingerId;
  // data.position still holds the previous frame's point here, so the delta must be taken before
  // it is overwritten. A new press has no previous point and gets zero.
  data.delta = began ? Vector2{} : touch.position - data.position;
  data.position = touch.position;
  const auto hits = EventSystem::RaycastAll(touch.position);
  GameObject* over = hits.empty() ? nullptr : hits.front();
  data.pointerEnter = over;

  if (began) {
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = touch.position;
    data.clickCount = 1;
    GameObject* pressed = HandlerOf<IPointerDownHandler>(over);
    Execute<IPointerDownHandler>(pressed, data, &IPointerDownHandler::OnPointerDown);
    // Without a press handler, the nearest click handler becomes the press target, so an object
    // that handles only clicks can still match at release.
    if (!pressed) pressed = HandlerOf<IPointerClickHandler>(over);
    data.pointerPress = pressed;
    data.rawPointerPress = over;
    data.pointerDrag = HandlerOf<IDragHandler>(over);
    Execute<IInitializePotentialDragHandler>(data.pointerDrag.Get(), data,
                                             &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  }

  if (released) {
    Execute<IPointerUpHandler>(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = HandlerOf<IPointerClickHandler>(over);
    // A click needs the press target to be the nearest click handler under the release point as
    // well, and no drag to have taken the press over. Sliding off a button before lifting gives it
    // OnPointerUp but no click.
    if (data.pointerPress && data.pointerPress.Get() == clickHandler && data.eligibleForClick)
      Execute<IPointerClickHandler>(clickHandler, data, &IPointerClickHandler::OnPointerClick);
    if (data.pointerDrag && data.dragging)
      Execute<IEndDragHandler>(data.pointerDrag.Get(), data, &IEndDragHandler::OnEndDrag);
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    data.pointerDrag.Reset();
    data.dragging = false;
    return;
  }

  // Drags: begin once the pointer has left the press by the threshold, then every move.
  if (!data.pointerDrag || data.delta == Vector2{}) return;
  // The distance is measured from the press point, not from the last frame, so slow movement adds
  // up: a press at (100, 100) now at (103, 104) is 5 pixels away, which starts a drag if the
  // threshold is 5 or less.
  if (!data.dragging &&
      (!data.useDragThreshold || Distance(data.pressPosition, data.position) >= EventSystem::pixelDragThreshold)) {
    Execute<IBeginDragHandler>(data.pointerDrag.Get(), data, &IBeginDragHandler::OnBeginDrag);
    data.dragging = true;
  }
  if (!data.dragging) return;
  // When one object is both press and drag target, the press is kept, and a click can still follow
  // the drag if the release is over it.
  if (data.pointerPress && data.pointerPress != data.pointerDrag) {
    // The drag is taken over by an ancestor: the press ends without a click.
    Execute<IPointerUpHandler>(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
  }
  Execute<IDragHandler>(data.pointerDrag.Get(), data, &IDragHandler::OnDrag);
}

}  // namespace runtime

namespace engine {

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 screenPosition) {
  std::vector<runtime::Candidate> candidates;
  for (Scene* scene : SceneManager::loadedScenes())
    for (size_t i = 0; i < scene->rootObjects().size(); ++i)
      runtime::Collect(scene->rootObjects()[i].get(), 0, candidates);
  // Topmost first: higher canvas order, then later in drawing order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    // Order 5 comes before order 0 whatever the sequence; within one order, sequence 7 comes
    // before 3.
    return a.order != b.order ? a.order > b.order : a.sequence > b.sequence;
  });
  // Touches count y from the bottom, the rects from the top: on a screen 1080 high, y = 1000
  // becomes 80.
  const Vector2 topLeft{screenPosition.x, static_cast<float>(Screen::height()) - screenPosition.y};
  std::vector<GameObject*> hits;
  for (const auto& c : candidates)
    if (ui::ScreenRectOf(*c.go).Contains(topLeft) && runtime::Reachable(*c.go)) hits.push_back(c.go);
  return hits;
}

// Answers from the last delivered frame without a new raycast. Once a finger's release has been
// delivered its pointer data is gone, so this returns false.
bool EventSystem::IsPointerOverGameObject(int pointerId) {
  auto* source = runtime::InputSource::Current();
  if (!source) return false;
  const PointerEventData* data = source->pointer(pointerId);
  return data && data->pointerEnter;
}

}  // namespace engine
