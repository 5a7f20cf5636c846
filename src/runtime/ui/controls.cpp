/*
 * Implements the behaviour behind the UI controls: pixel storage, buttons, text input, toggles,
 * sliders and scroll areas, and registers the components under their names. Setters first bring a
 * value into its allowed form, compare it with the stored one, and raise the change event only if
 * it differs; the WithoutNotify variants skip the event. Pointer handlers check that the control
 * may be used before they act. Scrolling has no position of its own once content and view exist:
 * it is worked out from their screen rects, and moving means changing the content's anchored
 * position.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "runtime/layout/rect_math.h"

namespace engine {

Texture2D::Texture2D(int width, int height, std::string name) : _width(width), _height(height), _name(std::move(name)) {
  if (width < 0 || height < 0) throw std::invalid_argument("texture size must not be negative");
  // Widened before multiplying: 50000 by 50000 would overflow an int.
  _pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
}

Color32 Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) throw std::out_of_range("pixel outside the texture");
  // Pixels lie row after row: in a texture 10 wide, (3, 2) is at index 23. The bounds check above
  // matters, as x = 10 would otherwise read the next row.
  return _pixels[static_cast<size_t>(y) * _width + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) throw std::out_of_range("pixel outside the texture");
  _pixels[static_cast<size_t>(y) * _width + x] = c;
}

void Texture2D::SetPixels32(std::vector<Color32> pixels) {
  // The buffer must keep width times height entries, since GetPixel and SetPixel check against the
  // size and not against the buffer.
  if (pixels.size() != _pixels.size()) throw std::invalid_argument("pixel count does not match the texture size");
  _pixels = std::move(pixels);
}

// Sets just a name and a size. For a sprite without pixels, the renderer tries the name as a file
// path.
SpritePtr MakeSprite(std::string name, float width, float height) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->rect = {0, 0, width, height};
  return s;
}

// Checks the button itself but not the canvas groups above it; OnPointerClick does that first. The
// result tells whether the event was raised.
bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

namespace {
// A canvas group above that is not interactable makes every control under it not interactable.
bool GroupsAllowInteraction(const Component& c) {
  // Starts at the control's own object and climbs to the root. Disabled groups are passed over.
  // This is how a container that is fading out, whose group is not interactable, also stops the
  // buttons inside it.
  for (const GameObject* g = c.gameObject(); g; g = g->parent())
    for (auto* group : g->GetComponents<CanvasGroup>())
      if (group->isActiveAndEnabled() && !group->interactable) return false;
  return true;
}
}  // namespace

void Button::OnPointerDown(PointerEventData&) {
  if (interactable && isActiveAndEnabled() && GroupsAllowInteraction(*this)) _pressed = true;
}

// Clears without any check, so a button disabled while held down does not stay pressed.
void Button::OnPointerUp(PointerEventData&) { _pressed = false; }

void Button::OnPointerClick(PointerEventData&) {
  if (GroupsAllowInteraction(*this)) Click();
}

namespace {
// Byte length of the first `count` UTF-8 characters of `s`.
size_t PrefixBytes(const std::string& s, size_t count) {
  // Bytes of the form 10xxxxxx continue a character, so each step takes a lead byte and all that
  // follow it. For "aé" a count of 2 gives 3 bytes; a count beyond the end gives the full size.
  size_t i = 0;
  for (size_t n = 0; i < s.size() && n < count; ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

size_t CharCount(const std::string& s) {
  // Counts the bytes that start a character: "aé" has 3 bytes and gives 2.
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
}  // namespace

std::string InputField::Limit(std::string value) const {
  // A limit of 0 or less means no limit. Cutting at a character boundary keeps the text valid
  // UTF-8, and the prefix is at most the current size, so resize cannot pad.
  if (characterLimit > 0) value.resize(PrefixBytes(value, static_cast<size_t>(characterLimit)));
  return value;
}

void InputField::SetTextWithoutNotify(std::string value) { _text = Limit(std::move(value)); }

void InputField::SetTextWithEvent(std::string value) {
  // Limited before the comparison: with a limit of 3 and "abc" stored, setting "abcd" changes
  // nothing and raises no event.
  value = Limit(std::move(value));
  if (value == _text) return;
  _text = std::move(value);
  onValueChanged.Invoke(_text);
}

void InputField::EndEdit() {
  // Focus is dropped before the event, so listeners see a field that is no longer being edited.
  // The event comes even if the text did not change.
  _focused = false;
  onEndEdit.Invoke(_text);
}

std::string InputField::displayText() const {
  if (!isPassword()) return _text;
  // One star per character, not per byte, so the mask has the length the user typed.
  return std::string(CharCount(_text), '*');
}

void Toggle::set_isOn(bool value) {
  // Setting the same value stops here, which also ends the loop when a listener sets the toggle
  // again.
  if (value == _isOn) return;
  _isOn = value;
  onValueChanged.Invoke(_isOn);
}

bool Toggle::Click() {
  // Like Button::Click, this looks at the toggle itself and not at the canvas groups above.
  if (!interactable || !isActiveAndEnabled()) return false;
  set_isOn(!_isOn);
  return true;
}

float Slider::Clamp(float v) const {
  // std::clamp needs its lower bound first, so the ends are sorted; a slider whose minimum exceeds
  // its maximum still works.
  v = std::clamp(v, std::min(_min, _max), std::max(_min, _max));
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::set_minValue(float v) {
  _min = v;
  // Runs the old value through the new range, which may change it and raise the event: a value of
  // 2 becomes 5 when the minimum rises to 5 with a maximum of 10.
  set_value(_value);
}

void Slider::set_maxValue(float v) {
  _max = v;
  set_value(_value);
}

void Slider::set_value(float v) {
  v = Clamp(v);
  // Compares after clamping, so dragging on past an end raises no further events.
  if (v == _value) return;
  _value = v;
  onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float v) { _value = Clamp(v); }

float Slider::normalizedValue() const {
  // An empty range has no fraction, and the division below would be by zero.
  if (_max == _min) return 0;
  return (_value - _min) / (_max - _min);
}

// The fraction is spread over the range: 0.25 between 10 and 20 is 12.5, and set_value then rounds
// it to 13 if whole numbers are wanted.
void Slider::set_normalizedValue(float v) { set_value(_min + (_max - _min) * std::clamp(v, 0.0f, 1.0f)); }

namespace {
// Screen pixels per unit of the content's parent.
float UnitsScale(const RectTransform& r) {
  const GameObject* go = r.gameObject();
  const Canvas* root = go ? RootCanvasOf(*go) : nullptr;
  float s = root ? root->scaleFactor() : 1.0f;
  // Multiplies the x scales of the parents, and stops at the first one without a RectTransform.
  // Canvas objects are left out, since the root's scale factor is already in. A factor of 2 and a
  // parent scaled by 0.5 give 1.
  for (const GameObject* g = go ? go->parent() : nullptr; g && g->GetComponent<RectTransform>(); g = g->parent())
    if (!g->GetComponent<Canvas>()) s *= g->localScale.x;
  // Callers divide by the result, so zero or a negative scale falls back to 1.
  return s > 0 ? s : 1.0f;
}
}  // namespace

Vector2 ScrollRect::ScrollRange() const {
  const RectTransform* view = viewport ? viewport.Get() : GetComponent<RectTransform>();
  if (!content || !view) return {0, 0};
  const Rect c = ui::ScreenRectOf(*content->gameObject());
  const Rect v = ui::ScreenRectOf(*view->gameObject());
  // How far the content can travel, in screen pixels: 500 in a view of 300 gives 200, and content
  // that fits gives 0.
  return {std::max(0.0f, c.width - v.width), std::max(0.0f, c.height - v.height)};
}

Vector2 ScrollRect::normalizedPosition() const {
  const RectTransform* view = viewport ? viewport.Get() : GetComponent<RectTransform>();
  // Without content or a view there is nothing to measure, so the last position set is reported.
  if (!content || !view) return _position;
  const Rect c = ui::ScreenRectOf(*content->gameObject());
  const Rect v = ui::ScreenRectOf(*view->gameObject());
  const Vector2 range = ScrollRange();
  // An axis with no room to scroll reports its start, which is the left edge for x and the top for
  // y.
  Vector2 p{0, 1};
  if (range.x > 0) p.x = std::clamp((v.x - c.x) / range.x, 0.0f, 1.0f);
  // y is 1 at the top and 0 at the bottom. With a range of 200 and the content moved up by 50, it
  // is 1 - 0.25 = 0.75.
  if (range.y > 0) p.y = std::clamp(1 - (v.y - c.y) / range.y, 0.0f, 1.0f);
  return p;
}

// Returns the nearest allowed anchored position. Elastic is held to the edges here just as Clamped
// is; Unrestricted returns its input.
Vector2 ScrollRect::ClampedPosition(Vector2 anchored) const {
  const RectTransform* view = viewport ? viewport.Get() : GetComponent<RectTransform>();
  if (!content || !view || movementType == MovementType::Unrestricted) return anchored;
  RectTransform& r = *content.Get();
  const Vector2 before = r.anchoredPosition;
  // Places the content on trial so that the layout gives its rect there. The old position must be
  // put back right after measuring, as this call is only a question.
  r.anchoredPosition = anchored;
  const Rect c = ui::ScreenRectOf(*r.gameObject());
  const Rect v = ui::ScreenRectOf(*view->gameObject());
  r.anchoredPosition = before;
  // Corrections in pixels, x right and y down: the content covers the viewport, or starts at
  // its top-left corner when it is smaller.
  float dx = 0, dy = 0;
  // Content from -250 to 250 in a view from 0 to 300 ends 50 short, so dx is 50. Content no wider
  // than the view is aligned to the left edge instead.
  if (c.width <= v.width || c.x > v.x)
    dx = v.x - c.x;
  else if (c.xMax() < v.xMax())
    dx = v.xMax() - c.xMax();
  if (c.height <= v.height || c.y > v.y)
    dy = v.y - c.y;
  else if (c.yMax() < v.yMax())
    dy = v.yMax() - c.yMax();
  const float s = UnitsScale(r);
  if (horizontal) anchored.x += dx / s;
  // Subtracted because anchored y grows upwards while dy counts downwards. An axis that does not
  // scroll is left uncorrected.
  if (vertical) anchored.y -= dy / s;
  return anchored;
}

void ScrollRect::Notify() {
  const Vector2 now = normalizedPosition();
  if (now == _lastNotified) return;
  // Stored before the event, so a listener that scrolls from inside it is compared with the new
  // position.
  _lastNotified = now;
  onValueChanged.Invoke(now);
}

void ScrollRect::set_normalizedPosition(Vector2 p) {
  p.x = std::clamp(p.x, 0.0f, 1.0f);
  p.y = std::clamp(p.y, 0.0f, 1.0f);
  const RectTransform* view = viewport ? viewport.Get() : GetComponent<RectTransform>();
  if (!content || !view) {
    // With nothing to move, the position is just a remembered value, but changes to it still raise
    // the event.
    if (p == _position) return;
    _position = p;
    _lastNotified = p;
    onValueChanged.Invoke(_position);
    return;
  }
  const Vector2 range = ScrollRange();
  // Read once before either axis moves, so both steps start from the same measured position.
  const Vector2 current = normalizedPosition();
  const float s = UnitsScale(*content);
  // Moving the content left or up shows more of its right or lower part.
  if (range.x > 0) content->anchoredPosition.x -= (p.x - current.x) * range.x / s;
  // Going from top (1) to bottom (0) with a range of 200 pixels and 2 pixels per unit raises the
  // content by 100 units.
  if (range.y > 0) content->anchoredPosition.y -= (p.y - current.y) * range.y / s;
  Notify();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  if (!isActiveAndEnabled() || !content) return;
  _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  // Moves are accepted only after OnBeginDrag has accepted the drag, and the content is checked
  // again because it may go away in between.
  if (!_dragging || !isActiveAndEnabled() || !content) return;
  // The pointer moves in screen pixels and the content in its parent's units, so the delta is
  // divided to keep the content under the finger.
  const float s = UnitsScale(*content);
  Vector2 anchored = content->anchoredPosition;
  if (horizontal) anchored.x += eventData.delta.x / s;
  if (vertical) anchored.y += eventData.delta.y / s;
  // Clamped at each step, so the distance dragged past an edge is not stored up.
  content->anchoredPosition = ClampedPosition(anchored);
  Notify();
}

void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

}  // namespace engine

namespace engine {

namespace {

// These references are initialised at start-up, which is when the components get registered. The
// strings are the names under which fields are found, so renaming one breaks data that uses it,
// while a member can be renamed freely.
const ComponentType& kText = RegisterComponent<Text>("Text")
                                 .Field("text", &Text::text)
                                 .Field("color", &Text::color)
                                 .Field("fontSize", &Text::fontSize)
                                 .Field("alignment", &Text::alignment,
                                        {{"UpperLeft", TextAnchor::UpperLeft},
                                         {"UpperCenter", TextAnchor::UpperCenter},
                                         {"UpperRight", TextAnchor::UpperRight},
                                         {"MiddleLeft", TextAnchor::MiddleLeft},
                                         {"MiddleCenter", TextAnchor::MiddleCenter},
                                         {"MiddleRight", TextAnchor::MiddleRight},
                                         {"LowerLeft", TextAnchor::LowerLeft},
                                         {"LowerCenter", TextAnchor::LowerCenter},
                                         {"LowerRight", TextAnchor::LowerRight}})
                                 .Operation("SetText", &Text::SetText);

// The member type goes by the name imageType here, with its two values spelled out.
const ComponentType& kImage =
    RegisterComponent<Image>("Image")
        .Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("imageType", &Image::type, {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}})
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect);

const ComponentType& kRawImage = RegisterComponent<RawImage>("RawImage").Field("color", &RawImage::color);

const ComponentType& kButton = RegisterComponent<Button>("Button")
                                   .Field("interactable", &Button::interactable)
                                   .Field("onClick", &Button::onClick)
                                   .Operation("SetInteractable", &Button::SetInteractable);

// Text is set without an event, so filling in a field's starting value does not look like typing.
// It passes through Limit, which uses the characterLimit in force at that moment.
const ComponentType& kInputField = RegisterComponent<InputField>("InputField")
                                       .Field("contentType", &InputField::contentType,
                                              {{"Standard", InputField::ContentType::Standard},
                                               {"Password", InputField::ContentType::Password},
                                               {"EmailAddress", InputField::ContentType::EmailAddress},
                                               {"IntegerNumber", InputField::ContentType::IntegerNumber},
                                               {"DecimalNumber", InputField::ContentType::DecimalNumber},
                                               {"Pin", InputField::ContentType::Pin}})
                                       .Field("interactable", &InputField::interactable)
                                       .Field("characterLimit", &InputField::characterLimit)
                                       .Property("text", &InputField::SetTextWithoutNotify)
                                       .Field("onValueChanged", &InputField::onValueChanged)
                                       .Field("onEndEdit", &InputField::onEndEdit);

// The starting state is likewise set without an event, unlike set_isOn.
const ComponentType& kToggle = RegisterComponent<Toggle>("Toggle")
                                   .Field("interactable", &Toggle::interactable)
                                   .Property("isOn", &Toggle::SetIsOnWithoutNotify)
                                   .Field("onValueChanged", &Toggle::onValueChanged);

// The range before the value, so that the value is clamped to the designed range.
const ComponentType& kSlider = RegisterComponent<Slider>("Slider")
                                   .Field("wholeNumbers", &Slider::wholeNumbers)
                                   .Property("minValue", &Slider::set_minValue)
                                   .Property("maxValue", &Slider::set_maxValue)
                                   .Property("value", &Slider::SetValueWithoutNotify)
                                   .Field("onValueChanged", &Slider::onValueChanged);

// UIContainer::Apply writes these same three fields, so on an object with a container the values
// set here last until its next Apply.
const ComponentType& kCanvasGroup = RegisterComponent<CanvasGroup>("CanvasGroup")
                                        .Field("alpha", &CanvasGroup::alpha)
                                        .Field("interactable", &CanvasGroup::interactable)
                                        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);

// A missing viewport is allowed: the scroll area's own rect is used instead, both here and in the
// renderer.
const ComponentType& kScrollRect = RegisterComponent<ScrollRect>("ScrollRect")
                                       .Field("content", &ScrollRect::content)
                                       .Field("viewport", &ScrollRect::viewport)
                                       .Field("horizontal", &ScrollRect::horizontal)
                                       .Field("vertical", &ScrollRect::vertical)
                                       .Field("movementType", &ScrollRect::movementType,
                                              {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                               {"Elastic", ScrollRect::MovementType::Elastic},
                                               {"Clamped", ScrollRect::MovementType::Clamped}});

}  // namespace

}  // namespace engine
