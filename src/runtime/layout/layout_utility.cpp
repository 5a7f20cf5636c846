/*
 * Answers how much room a rect transform asks for along an axis (0 is width, 1 is height) as a
 * minimum, preferred or flexible size. A query first takes the values stored on the rect if they
 * are marked known for that axis; otherwise it goes through the object's components and combines
 * what they report, by priority and then by size. Images and labels take part through sizes
 * derived from their content.
 */
#include <algorithm>
#include <limits>

#include "platform/engine/game_object.h"
#include "platform/engine/layout.h"
#include "platform/engine/ui_controls.h"
#include "runtime/layout/rect_math.h"
#include "runtime/layout/text_metrics.h"

namespace engine {

namespace {
// The order doubles as the index into the stored layout values, so reordering these would make Get
// read the wrong number.
enum class Property { Min, Preferred, Flexible };

// What a picture or a label asks for: its content's size, at the lowest priority.
float BuiltIn(const Component& c, Property property, int axis) {
  // A negative result means "no opinion": LayoutProperty skips it, whereas 0 is a real answer that
  // takes part.
  if (!c.isActiveAndEnabled()) return -1;
  if (property == Property::Flexible) return -1;
  if (auto* image = dynamic_cast<const Image*>(&c)) {
    if (property == Property::Min) return 0;
    return image->sprite ? (axis == 0 ? image->sprite->rect.width : image->sprite->rect.height) : 0;
  }
  if (auto* raw = dynamic_cast<const RawImage*>(&c)) {
    if (property == Property::Min) return 0;
    return raw->texture ? static_cast<float>(axis == 0 ? raw->texture->width() : raw->texture->height()) : 0;
  }
  if (auto* text = dynamic_cast<const Text*>(&c)) {
    if (property == Property::Min) return 0;
    float wrapWidth = 0;
    // Height depends on the wrapping width, so it is only right once the rect's width is. For the
    // width query wrapWidth stays 0, which turns wrapping off.
    if (axis == 1)
      if (auto* r = c.gameObject()->GetComponent<RectTransform>()) wrapWidth = r->rect().width;
    const Vector2 size = runtime::PreferredTextSize(text->text, text->richText, text->fontSize, wrapWidth);
    return axis == 0 ? size.x : size.y;
  }
  return -1;
}

}  // namespace

// The aggregate over the object's elements; shared with the layout pass, which keeps it.
float LayoutProperty(const RectTransform& rect, int property, int axis, float defaultValue);

namespace {
float Get(const RectTransform& rect, Property property, int axis, float defaultValue) {
  if (RectTransformAccess::layoutKnown(rect, axis)) {
    return RectTransformAccess::layoutValues(rect, axis)[static_cast<int>(property)];
  }
  return LayoutProperty(rect, static_cast<int>(property), axis, defaultValue);
}
}  // namespace

float LayoutProperty(const RectTransform& rect, int propertyIndex, int axis, float defaultValue) {
  const Property property = static_cast<Property>(propertyIndex);
  const GameObject* go = rect.gameObject();
  if (!go) return defaultValue;
  float value = defaultValue;
  int maxPriority = std::numeric_limits<int>::min();
  for (const auto& owned : go->components()) {
    const Component* c = owned.get();
    if (c->IsDestroyRequested()) continue;
    float v = -1;
    int priority = 0;
    if (auto* e = dynamic_cast<const ILayoutElement*>(c)) {
      if (!c->isActiveAndEnabled()) continue;
      v = property == Property::Min         ? e->minSize(axis)
          : property == Property::Preferred ? e->preferredSize(axis)
                                            : e->flexibleSize(axis);
      priority = e->layoutPriority();
    } else {
      v = BuiltIn(*c, property, axis);
    }
    // A negative answer is dropped before its priority counts, so a high-priority element without
    // an opinion does not hide lower ones.
    if (v < 0 || priority < maxPriority) continue;
    if (priority > maxPriority) {
      // A higher priority replaces the value even when smaller: 100 at priority 0, then 30 at
      // priority 1, gives 30. Equal priorities keep the larger.
      value = v;
      maxPriority = priority;
    } else if (v > value) {
      value = v;
    }
  }
  return value;
}

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) { return Get(rect, Property::Min, axis, 0); }

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  // Preferred is never below minimum: 40 and 25 give 40.
  return std::max(GetMinSize(rect, axis), Get(rect, Property::Preferred, axis, 0));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return Get(rect, Property::Flexible, axis, 0);
}

}  // namespace engine
