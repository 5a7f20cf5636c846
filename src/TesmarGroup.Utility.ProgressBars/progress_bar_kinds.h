#pragma once
// The kinds of progress display: a filled image, images lit one after another, a repeater to
// other bars, a rotation, a material property, a slider, a sprite or a text chosen by the value.
// A kind whose target is not set uses the one on its own object.
#include <optional>
#include <string>
#include <vector>

#include "TesmarGroup.Utility.ProgressBars/progress_bar.h"
#include "platform/engine/object.h"
#include "platform/engine/renderer.h"
#include "platform/engine/ui_controls.h"

class ImageFillingProgressBar : public ProgressBar {
 public:
  engine::Handle<engine::Image> _image;

 protected:
  void UpdateProgressBar(float value) override;
};

class PlintoProgressBar : public ProgressBar {
 public:
  // Unset: a missing list (an error naming "images"); empty: a list left unfilled.
  std::optional<std::vector<engine::Handle<engine::Image>>> images = std::vector<engine::Handle<engine::Image>>{};
  engine::Color emptyColor{0.5f, 0.5f, 0.5f, 1};
  engine::Color fullyColor{1, 0.92156863f, 0.015686275f, 1};

 protected:
  void UpdateProgressBar(float value) override;
};

class RepeaterProgressBar : public ProgressBar {
 public:
  std::optional<std::vector<engine::Handle<ProgressBar>>> progressBars = std::vector<engine::Handle<ProgressBar>>{};

 protected:
  void UpdateProgressBar(float value) override;
};

class RotationProgressBar : public ProgressBar {
 public:
  engine::Vector3 minRotation;
  engine::Vector3 maxRotation;

 protected:
  void UpdateProgressBar(float value) override;
};

class ShaderPropertyProgressBar : public ProgressBar {
 public:
  std::string shaderPropertyName;
  engine::Handle<engine::Renderer> _renderer;

 protected:
  void UpdateProgressBar(float value) override;
};

class SliderProgressBar : public ProgressBar {
 public:
  engine::Handle<engine::Slider> slider;

 protected:
  void UpdateProgressBar(float value) override;
};

class SpriteChangeOnImageProgressBar : public ProgressBar {
 public:
  std::optional<std::vector<engine::SpritePtr>> sprites = std::vector<engine::SpritePtr>{};
  engine::Handle<engine::Image> _imageForSpriteSwitch;

 protected:
  void UpdateProgressBar(float value) override;
};

class TextVariantsProgressBar : public ProgressBar {
 public:
  std::optional<std::vector<std::string>> texts = std::vector<std::string>{};
  engine::Handle<engine::Text> _textForVarians;

 protected:
  void UpdateProgressBar(float value) override;
};
