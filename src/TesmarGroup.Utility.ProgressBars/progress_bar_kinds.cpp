/*
 * Shows a progress value from 0 to 1 in the way of each kind. ProgressBar::SetProcent stores the
 * clamped value and calls the UpdateProgressBar override here, so the arithmetic below relies on
 * that range. Kinds that choose from a list throw std::invalid_argument when it is unset or empty,
 * while a missing target component is passed over or logged.
 */
#include "TesmarGroup.Utility.ProgressBars/progress_bar_kinds.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"

namespace {

// A component found on the own object is kept in the field, so later updates skip the lookup. The
// result is null when there is none, and callers must check it.
template <class T>
T* OwnOr(const engine::Component& self, engine::Handle<T>& field) {
  if (!field) field = self.GetComponent<T>();
  return field.Get();
}

// The entry a value chooses among `count`: (count - 1) x value, truncated.
template <class List>
std::size_t IndexFor(const std::optional<List>& list, float value, const char* name) {
  if (!list) throw std::invalid_argument(name);
  if (list->empty()) throw std::invalid_argument(std::string("Please fulling list ") + name);
  // With four entries a value of 0.5 gives 1.5 and so entry 1; the last entry needs the full 1.0.
  auto index = static_cast<std::size_t>(static_cast<float>(list->size() - 1) * value);
  return std::min(index, list->size() - 1);
}

engine::Color Lerp(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void ImageFillingProgressBar::UpdateProgressBar(float value) {
  if (auto* image = OwnOr(*this, _image)) image->fillAmount = value;
}

void PlintoProgressBar::UpdateProgressBar(float value) {
  if (!images) throw std::invalid_argument("images");
  if (images->empty()) throw std::invalid_argument("Please fulling list images");
  const float n = static_cast<float>(images->size());
  for (std::size_t i = 0; i < images->size(); ++i) {
    // Each image covers an equal share of the range. With four images and 0.6, the first two are
    // full, the third gets (0.6 - 0.5) / 0.25 = 0.4 and the last stays empty.
    float t = std::clamp((value - static_cast<float>(i) / n) / (1.0f / n), 0.0f, 1.0f);
    if (auto* image = (*images)[i].Get()) image->color = Lerp(emptyColor, fullyColor, t);
  }
}

void RepeaterProgressBar::UpdateProgressBar(float value) {
  if (!progressBars) throw std::invalid_argument("progressBars");
  // Skipping itself keeps SetProcent from calling back into this bar without end.
  for (auto& bar : *progressBars)
    if (bar && bar.Get() != this) bar->SetProcent(value);
}

void RotationProgressBar::UpdateProgressBar(float value) {
  if (gameObject()) gameObject()->SetLocalEulerAngles(minRotation + (maxRotation - minRotation) * value);
}

void ShaderPropertyProgressBar::UpdateProgressBar(float value) {
  auto* renderer = OwnOr(*this, _renderer);
  if (!renderer || !renderer->material) {
    engine::Debug::LogWarning("Material in renderer is null");
    return;
  }
  if (!renderer->material->HasProperty(shaderPropertyName)) {
    engine::Debug::LogWarning("Material in renderer not contain property " + shaderPropertyName);
    return;
  }
  renderer->material->SetFloat(shaderPropertyName, value);
}

void SliderProgressBar::UpdateProgressBar(float value) {
  if (slider) slider->set_value(value);
}

void SpriteChangeOnImageProgressBar::UpdateProgressBar(float value) {
  std::size_t index = IndexFor(sprites, value, "sprites");
  if (auto* image = OwnOr(*this, _imageForSpriteSwitch)) image->sprite = (*sprites)[index];
}

void TextVariantsProgressBar::UpdateProgressBar(float value) {
  std::size_t index = IndexFor(texts, value, "texts");
  if (auto* text = OwnOr(*this, _textForVarians)) text->text = (*texts)[index];
}
