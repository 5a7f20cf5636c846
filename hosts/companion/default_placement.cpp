#include "hosts/companion/default_placement.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/ui_controls.h"
#include "platform/ui_views.h"
#include "runtime/layout/text_metrics.h"

namespace companion {

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

// Canvas units of the 1080 x 1920 reference screen.
constexpr float kMargin = 60;
constexpr float kViewTop = 160;
constexpr float kPanelPadding = 50;
constexpr float kPanelWidth = 900;
constexpr float kSpacing = 30;
constexpr float kControlHeight = 130;
constexpr float kToggleHeight = 90;
constexpr float kSliderHeight = 60;
constexpr float kPictureHeight = 120;

// Marks a rect transform this pass made, so that it is placed again and never a content one.
class DefaultPlaced final : public engine::Component {};

bool IsUi(const GameObject& go) {
  return go.GetComponentInChildren<ui::UIContainer>(true) || go.GetComponentInChildren<engine::Text>(true) ||
         go.GetComponentInChildren<engine::Image>(true) || go.GetComponentInChildren<engine::Canvas>(true);
}

// The rect transform to place, or null when the content placed this object itself.
RectTransform* Placeable(GameObject& go) {
  if (auto* r = go.GetComponent<RectTransform>()) return go.GetComponent<DefaultPlaced>() ? r : nullptr;
  go.AddComponent<DefaultPlaced>();
  return go.AddComponent<RectTransform>();
}

void Fill(RectTransform& r) {
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 0.5f};
  r.anchoredPosition = {0, 0};
  r.sizeDelta = {0, 0};
}

float Stack(GameObject& parent, float width, float top);

// How tall an object is when stacked at `width`.
float HeightOf(GameObject& go, float width) {
  if (go.GetComponent<engine::InputField>() || go.GetComponent<engine::Button>()) return kControlHeight;
  if (go.GetComponent<engine::Toggle>()) return kToggleHeight;
  if (go.GetComponent<engine::Slider>()) return kSliderHeight;
  // A group stacks its own children (a picture on it spans them); a control's caption and hint
  // simply fill it.
  if (go.childCount() > 0 && !go.GetComponent<engine::Text>()) return Stack(go, width, 0);
  if (auto* text = go.GetComponent<engine::Text>()) {
    const float lines = runtime::PreferredTextSize(text->text, text->richText, text->fontSize, width).y;
    return std::max(lines, text->fontSize * 1.3f);
  }
  if (auto* image = go.GetComponent<engine::Image>())
    return image->sprite && image->sprite->rect.height > 0 ? image->sprite->rect.height : kPictureHeight;
  return 0;
}

// Places the children of `parent` one under the other from `top`; returns the height they took.
float Stack(GameObject& parent, float width, float top) {
  float y = top;
  bool first = true;
  for (auto& child : parent.children()) {
    RectTransform* r = Placeable(*child);
    if (!child->activeSelf()) continue;
    const float h = HeightOf(*child, width);
    if (!first) y += kSpacing;
    first = false;
    if (r) {
      r->anchorMin = {0, 1};
      r->anchorMax = {1, 1};
      r->pivot = {0.5f, 1};
      r->anchoredPosition = {0, -y};
      r->sizeDelta = {0, h};
    }
    y += h;
  }
  return y - top;
}

void PlaceView(GameObject& view) {
  auto* r = Placeable(view);
  if (r) Fill(*r);
  const float width = 1080 - 2 * kMargin;
  Stack(view, width, kViewTop);
  // Stacked objects span the view's width less the margins.
  for (auto& child : view.children())
    if (child->GetComponent<DefaultPlaced>()) {
      auto* c = child->GetComponent<RectTransform>();
      c->sizeDelta.x = -2 * kMargin;
    }
}

void PlacePopup(GameObject& popup) {
  if (auto* r = Placeable(popup)) Fill(*r);
  for (auto& child : popup.children()) {
    auto* r = Placeable(*child);
    if (child->name() == "Container") {
      const float inner = kPanelWidth - 2 * kPanelPadding;
      float h = 0;
      bool first = true;
      for (auto& part : child->children()) {
        auto* pr = Placeable(*part);
        if (!part->activeSelf()) continue;
        const float ph = HeightOf(*part, inner);
        if (!first) h += kSpacing;
        first = false;
        if (pr) {
          pr->anchorMin = {0, 1};
          pr->anchorMax = {1, 1};
          pr->pivot = {0.5f, 1};
          pr->anchoredPosition = {0, -(kPanelPadding + h)};
          pr->sizeDelta = {-2 * kPanelPadding, ph};
        }
        h += ph;
      }
      if (r) {
        r->anchorMin = r->anchorMax = {0.5f, 0.5f};
        r->pivot = {0.5f, 0.5f};
        r->anchoredPosition = {0, 0};
        r->sizeDelta = {kPanelWidth, h + 2 * kPanelPadding};
      }
    } else if (r) {
      Fill(*r);
    }
  }
}

void PlaceTree(GameObject& go) {
  if (go.GetComponent<ui::UIPopup>()) {
    PlacePopup(go);
    return;
  }
  if (go.GetComponent<ui::UIContainer>()) {
    PlaceView(go);
    return;
  }
  for (auto& child : go.children()) PlaceTree(*child);
}

}  // namespace

void PlaceUnplacedControls() {
  for (engine::Scene* scene : engine::SceneManager::loadedScenes())
    for (auto& root : scene->rootObjects()) {
      if (!IsUi(*root)) continue;
      if (!root->GetComponent<RectTransform>()) {
        // A tree without a canvas gets one of the reference size.
        root->layer = engine::Canvas::UILayer;
        root->AddComponent<RectTransform>();
        root->AddComponent<engine::Canvas>();
        root->AddComponent<engine::CanvasScaler>();
      }
      PlaceTree(*root);
    }
}

}  // namespace companion
