/*
 * Multiplies the screen's width and height by one ratio at Start and requests the result as the
 * resolution. A ratio that is not positive leaves the resolution as it was.
 */
#include "app/capture/down_sampler.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/rect_transform.h"

namespace TesmarGroup::Utiles {

void DownSampler::Start() {
  // Written as a negation so that NaN, for which `> 0` is false, is rejected too.
  if (!(_downSamplerRatio > 0)) {
    engine::Debug::LogWarning("DownSampler: the ratio must be positive");
    return;
  }
  // The cast drops the fraction: 1125 at a ratio of 0.5 gives 562.
  const int width = static_cast<int>(static_cast<float>(engine::Screen::width()) * _downSamplerRatio);
  const int height = static_cast<int>(static_cast<float>(engine::Screen::height()) * _downSamplerRatio);
  engine::Screen::SetResolution(width, height, true);
}

}  // namespace TesmarGroup::Utiles

namespace {
const engine::ComponentType& kDownSampler =
    engine::RegisterComponent<TesmarGroup::Utiles::DownSampler>("TesmarGroup.Utiles.DownSampler")
        .Field("_downSamplerRatio", &TesmarGroup::Utiles::DownSampler::_downSamplerRatio);
}  // namespace
