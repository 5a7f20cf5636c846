#pragma once
// The heart of a player view: whether the current song is a favourite, kept on the device under
// the song's name followed by "_favorite" (1 or 0). It follows the player's song while shown.
#include <memory>
#include <string>

#include "TesmarGroup.AudioPlayer/data_song.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::AudioPlayer::FavoriteSongs {

class FavoriteToggle : public engine::Component {
 public:
  static constexpr const char* FavoriteSuffix = "_favorite";

  engine::Handle<engine::GameObject> fullIndicator;
  engine::Handle<engine::GameObject> emptyIndicator;

  void Awake() override;
  void OnEnable() override;

  bool IsFavorite() const { return _isFavorite; }
  // Stores the mark of the current song.
  void SetIsFavorite(bool value);
  void OnNewTale(const std::shared_ptr<DataSong>& data);
  void Toggle();

 private:
  // Found on first use; its changes set IsFavorite.
  engine::Toggle* FindToggle();
  void ShowIndicators();

  engine::Handle<engine::Toggle> _toggle;
  bool _isFavorite = false;
  std::shared_ptr<DataSong> _currentDataSong;
};

}  // namespace TesmarGroup::AudioPlayer::FavoriteSongs
