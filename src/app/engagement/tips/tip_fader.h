#pragma once
// A tip that fades out by itself: each time the fader becomes active the tip is fully shown
// again and its canvas group fades to nothing.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/task.h"

// Fades the canvas group of its object out over `duration` seconds of real time.
class CanvasGroupFader : public engine::Component {
 public:
  float delay = 1;
  float duration = 1;
  void FadeOut();

 private:
  engine::Task<void> Fade();
  engine::Coroutine _fade;
};

class TipFader : public engine::Component {
 public:
  engine::Handle<engine::GameObject> tip;
  void OnEnable() override;
};
