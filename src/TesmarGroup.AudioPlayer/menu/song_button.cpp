/*
 * Switches one place on screen between three objects and registers the component with the engine.
 * SetState stores the value and then compares it with the state belonging to each object, so a
 * single value decides what all three show. Unset handles are skipped.
 */
#include "TesmarGroup.AudioPlayer/menu/song_button.h"

#include "platform/engine/component_registry.h"

namespace TesmarGroup::AudioPlayer::Menu {

void SongButton::SetState(PlayerButtonState value) {
  _state = value;
  if (downloadButton) downloadButton->SetActive(value == PlayerButtonState::Download);
  if (loadingImage) loadingImage->SetActive(value == PlayerButtonState::Load);
  if (playerButton) playerButton->SetActive(value == PlayerButtonState::Player);
}

}  // namespace TesmarGroup::AudioPlayer::Menu

namespace {

using TesmarGroup::AudioPlayer::Menu::SongButton;

const engine::ComponentType& kSongButton =
    engine::RegisterComponent<SongButton>("TesmarGroup.AudioPlayer.Menu.SongButton")
        .Field("downloadButton", &SongButton::downloadButton)
        .Field("loadingImage", &SongButton::loadingImage)
        .Field("playerButton", &SongButton::playerButton);

}  // namespace
