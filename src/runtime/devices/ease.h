#pragma once
// The easing curves: progress 0..1 in, eased progress out (Back and the
// elastic-free overshoots may leave 0..1 on the way, never at the ends).
#include "platform/tweening.h"

namespace runtime {

float EaseValue(tween::Ease ease, float t);

}  // namespace runtime
