#pragma once
// The button place of a tale entry: the download button, a loading picture, or the player's
// buttons, one at a time.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace TesmarGroup::AudioPlayer::Menu {

enum class PlayerButtonState {
  Download = 0,
  Load = 1,
  Player = 2,
};

class SongButton : public engine::Component {
 public:
  engine::Handle<engine::GameObject> downloadButton;
  engine::Handle<engine::GameObject> loadingImage;
  engine::Handle<engine::GameObject> playerButton;

  PlayerButtonState State() const { return _state; }
  // Shows the object of the state and hides the other two.
  void SetState(PlayerButtonState value);

 private:
  PlayerButtonState _state = PlayerButtonState::Download;
};

}  // namespace TesmarGroup::AudioPlayer::Menu
