#pragma once
// Lowers the rendering resolution by a ratio when it starts (cheaper frames on large screens).
#include "platform/engine/component.h"

namespace TesmarGroup::Utiles {

class DownSampler : public engine::Component {
 public:
  float _downSamplerRatio = 1;
  void Start() override;
};

}  // namespace TesmarGroup::Utiles
