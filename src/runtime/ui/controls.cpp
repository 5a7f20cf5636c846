#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"

namespace engine {

Texture2D::Texture2D(int width, int height, std::string name) : _width(width), _height(height), _name(std::move(name)) {
  if (width < 0 || height < 0) throw std::invalid_argument("texture size must not be negative");
  _pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
}

Color32 Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) throw std::out_of_range("pixel outside the texture");
  return _pixels[static_cast<size_t>(y) * _width + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) throw std::out_of_range("pixel outside the texture");
  _pixels[static_cast<size_t>(y) * _width + x] = c;
}

void Texture2D::SetPixels32(std::vector<Color32> pixels) {
  if (pixels.size() != _pixels.size()) throw std::invalid_argument("pixel count does not match the texture size");
  _pixels = std::move(pixels);
}

SpritePtr MakeSprite(std::string name, float width, float height) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->rect = {0, 0, width, height};
  return s;
}

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

namespace {
// Byte length of the first `count` UTF-8 characters of `s`.
size_t PrefixBytes(const std::string& s, size_t count) {
  size_t i = 0;
  for (size_t n = 0; i < s.size() && n < count; ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

size_t CharCount(const std::string& s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
}  // namespace

std::string InputField::Limit(std::string value) const {
  if (characterLimit > 0) value.resize(PrefixBytes(value, static_cast<size_t>(characterLimit)));
  return value;
}

void InputField::SetTextWithoutNotify(std::string value) { _text = Limit(std::move(value)); }

void InputField::SetTextWithEvent(std::string value) {
  value = Limit(std::move(value));
  if (value == _text) return;
  _text = std::move(value);
  onValueChanged.Invoke(_text);
}

void InputField::EndEdit() {
  _focused = false;
  onEndEdit.Invoke(_text);
}

std::string InputField::displayText() const {
  if (!isPassword()) return _text;
  return std::string(CharCount(_text), '*');
}

void Toggle::set_isOn(bool value) {
  if (value == _isOn) return;
  _isOn = value;
  onValueChanged.Invoke(_isOn);
}

bool Toggle::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  set_isOn(!_isOn);
  return true;
}

float Slider::Clamp(float v) const {
  v = std::clamp(v, std::min(_min, _max), std::max(_min, _max));
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::set_minValue(float v) {
  _min = v;
  set_value(_value);
}

void Slider::set_maxValue(float v) {
  _max = v;
  set_value(_value);
}

void Slider::set_value(float v) {
  v = Clamp(v);
  if (v == _value) return;
  _value = v;
  onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float v) { _value = Clamp(v); }

float Slider::normalizedValue() const {
  if (_max == _min) return 0;
  return (_value - _min) / (_max - _min);
}

void Slider::set_normalizedValue(float v) { set_value(_min + (_max - _min) * std::clamp(v, 0.0f, 1.0f)); }

void ScrollRect::set_normalizedPosition(Vector2 p) {
  p.x = std::clamp(p.x, 0.0f, 1.0f);
  p.y = std::clamp(p.y, 0.0f, 1.0f);
  if (p == _position) return;
  _position = p;
  onValueChanged.Invoke(_position);
}

}  // namespace engine
