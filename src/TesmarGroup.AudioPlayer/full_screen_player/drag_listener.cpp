#include "TesmarGroup.AudioPlayer/full_screen_player/drag_listener.h"

#include "platform/engine/component_registry.h"

namespace {

// Its events carry a position, which content cannot bind: the full player subscribes in code.
const engine::ComponentType& kDragListener =
    engine::RegisterComponent<TesmarGroup::AudioPlayer::FullScreenPlayer::DragListener>(
        "TesmarGroup.AudioPlayer.FullScreenPlayer.DragListener");

}  // namespace
