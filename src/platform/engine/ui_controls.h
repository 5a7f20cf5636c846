#pragma once
// Small UI controls as components: labels, images, buttons, input fields, toggles,
// sliders, canvas groups, scroll areas and raw images. Hosts and tests drive
// them through the same operations a user's touch would (Click, SetTextWithEvent, ...).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event_system.h"
#include "platform/engine/events.h"
#include "platform/engine/geometry.h"
#include "platform/engine/rect_transform.h"

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(Color32, Color32) = default;
};

// Pixels numbered row by row from the bottom-left corner (index = y * width + x).
class Texture2D {
 public:
  Texture2D(int width, int height, std::string name = {});
  int width() const { return _width; }
  int height() const { return _height; }
  const std::string& name() const { return _name; }
  void set_name(std::string name) { _name = std::move(name); }

  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 c);
  const std::vector<Color32>& GetPixels32() const { return _pixels; }
  void SetPixels32(std::vector<Color32> pixels);
  // Marks the written pixels as uploaded; counted so that callers can see it happened.
  void Apply() { ++_applyCount; }
  int applyCount() const { return _applyCount; }

 private:
  int _width, _height;
  std::string _name;
  std::vector<Color32> _pixels;
  int _applyCount = 0;
};

using TexturePtr = std::shared_ptr<Texture2D>;

// Pixels made on first use (a content file's PNG, decoded when first drawn) and kept while
// their owner lives, so that loading content costs no decoding and a picture decodes once.
class LazyTexture {
 public:
  explicit LazyTexture(std::function<TexturePtr()> make) : _make(std::move(make)) {}
  // Null when the pixels cannot be made (said by `make`, once).
  TexturePtr Get() const {
    std::call_once(_once, [this] {
      _texture = _make();
      _make = nullptr;  // the encoded bytes go once decoded
    });
    return _texture;
  }

 private:
  mutable std::once_flag _once;
  mutable std::function<TexturePtr()> _make;
  mutable TexturePtr _texture;
};

// A picture: a rectangle of a texture (or just a named picture of a given size).
struct Sprite {
  std::string name;  // or the path it was loaded from
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  TexturePtr texture;
  float pixelsPerUnit = 100;  // texture pixels per world unit, for sprites drawn in the world
  std::shared_ptr<const LazyTexture> lazyTexture = nullptr;  // where `texture` is null: pixels made when needed

  // The picture's pixels, or null for a picture known by name only.
  TexturePtr pixels() const { return texture ? texture : lazyTexture ? lazyTexture->Get() : nullptr; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

SpritePtr MakeSprite(std::string name, float width, float height);

class Text : public Component {
 public:
  std::string text;
  Color color;
  float fontSize = 36;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;       // <b>, <color=...>, <link="id">... are tags, not characters
  bool raycastTarget = true;  // takes pointer events
  void SetText(const std::string& value) { text = value; }
};

class Image : public Component {
 public:
  SpritePtr sprite;
  Color color;
  bool raycastTarget = true;
  // A filled image draws `fillAmount` of itself, from 0 (nothing) to 1 (whole): progress bars.
  enum class Type { Simple, Filled };
  Type type = Type::Simple;
  float fillAmount = 1;
  // The sprite keeps its width to height inside the rect, centred, instead of stretching to it.
  bool preserveAspect = false;
};

// A texture drawn through a rectangle of it (fractions of its size).
class RawImage : public Component {
 public:
  TexturePtr texture;
  Color color;
  Rect uvRect{0, 0, 1, 1};
  bool raycastTarget = true;
};

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  bool interactable = true;
  UnityEvent<> onClick;
  // A tap: fires onClick when the button can be pressed. Returns whether it fired.
  bool Click();
  // Held down by a pointer (between its down and up events).
  bool isPressed() const { return _pressed; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnDisable() override { _pressed = false; }

  void SetInteractable(bool value) { interactable = value; }

 private:
  bool _pressed = false;
};

class InputField : public Component {
 public:
  enum class ContentType { Standard, Password, EmailAddress, IntegerNumber, DecimalNumber, Pin };

  ContentType contentType = ContentType::Standard;
  bool interactable = true;
  int characterLimit = 0;  // 0: no limit (counted in characters, not bytes)
  UnityEvent<const std::string&> onValueChanged;
  UnityEvent<const std::string&> onEndEdit;

  const std::string& text() const { return _text; }
  // Sets the text without notifying listeners (as assigning it from code does not
  // count as typing when the value is unchanged).
  void SetTextWithoutNotify(std::string value);
  // Sets the text as typing would: onValueChanged fires when the value changed.
  void SetTextWithEvent(std::string value);
  // Code assignment: like the engine's text property, notifies on change.
  void set_text(std::string value) { SetTextWithEvent(std::move(value)); }
  // Ends editing as the keyboard's done key does: onEndEdit fires with the text.
  void EndEdit();

  bool isPassword() const { return contentType == ContentType::Password || contentType == ContentType::Pin; }
  // What the field displays: one '*' per character when the content is hidden.
  std::string displayText() const;

  bool isFocused() const { return _focused; }
  void ActivateInputField() { _focused = true; }
  void DeactivateInputField() { _focused = false; }
  void OnDisable() override { _focused = false; }

 private:
  std::string Limit(std::string value) const;
  std::string _text;
  bool _focused = false;
};

class Toggle : public Component {
 public:
  bool interactable = true;
  UnityEvent<bool> onValueChanged;

  bool isOn() const { return _isOn; }
  void set_isOn(bool value);
  void SetIsOnWithoutNotify(bool value) { _isOn = value; }
  // A tap flips the toggle when it can be pressed.
  bool Click();

 private:
  bool _isOn = false;
};

class Slider : public Component {
 public:
  UnityEvent<float> onValueChanged;
  bool wholeNumbers = false;

  float minValue() const { return _min; }
  float maxValue() const { return _max; }
  void set_minValue(float v);
  void set_maxValue(float v);
  float value() const { return _value; }
  // Clamped to [min, max] (rounded when wholeNumbers); fires onValueChanged on change.
  void set_value(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void set_normalizedValue(float v);

 private:
  float Clamp(float v) const;
  float _min = 0, _max = 1, _value = 0;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// A scroll area: a drag moves `content` inside `viewport` (its own rectangle when unset) along
// the enabled axes. Clamped movement keeps the content covering the viewport; Elastic is
// treated as Clamped (no spring back). The normalized position is 0..1 per axis, y = 1 at the
// top; without content it is a plain value.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Handle<RectTransform> content;
  Handle<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  UnityEvent<Vector2> onValueChanged;

  Vector2 normalizedPosition() const;
  void set_normalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void set_verticalNormalizedPosition(float y) { set_normalizedPosition({horizontalNormalizedPosition(), y}); }
  void set_horizontalNormalizedPosition(float x) { set_normalizedPosition({x, verticalNormalizedPosition()}); }
  bool isDragging() const { return _dragging; }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnDisable() override { _dragging = false; }

 private:
  // How far the content may move along each axis (content size beyond the viewport's).
  Vector2 ScrollRange() const;
  Vector2 ClampedPosition(Vector2 anchored) const;
  void Notify();
  Vector2 _position{0, 1};  // without content; starts at the top
  Vector2 _lastNotified{0, 1};
  bool _dragging = false;
};

}  // namespace engine
