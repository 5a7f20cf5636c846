// The image-tracking kit's target as content names it: an object of AR content whose picture
// the kit looks for.
#include "platform/engine/component_registry.h"
#include "platform/image_tracking.h"

namespace {

const engine::ComponentType& kImageTargetBehaviour =
    engine::RegisterComponent<tracking::ImageTargetBehaviour>("ImageTargetBehaviour")
        .Field("imageName", &tracking::ImageTargetBehaviour::imageName);

}  // namespace
