/*
 * Registers ImageData with its sprites field, so the component is known by name.
 */
#include "app/collections/image_data.h"

#include "platform/engine/component_registry.h"

namespace {

const engine::ComponentType& kImageData =
    engine::RegisterComponent<ImageData>("ImageData").Field("sprites", &ImageData::sprites);

}  // namespace
