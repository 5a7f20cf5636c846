#pragma once
// A progress display: one value from 0 to 1, shown by each kind in its own way.
#include "platform/engine/component.h"

class ProgressBar : public engine::Component {
 public:
  virtual float Procent() const { return _procent; }
  // Clamped to 0..1, stored, then shown.
  virtual void SetProcent(float value);

 protected:
  virtual void UpdateProgressBar(float value) = 0;

  float _procent = 0;
};
