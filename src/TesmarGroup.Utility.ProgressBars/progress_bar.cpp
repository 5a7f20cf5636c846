/*
 * Stores a progress value and hands it to the subclass to show.
 */
#include "TesmarGroup.Utility.ProgressBars/progress_bar.h"

#include <algorithm>
#include <cmath>

void ProgressBar::SetProcent(float value) {
  // NaN becomes 0 first, since clamp would let it through.
  _procent = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  UpdateProgressBar(_procent);
}
