#pragma once
// What a list entry offers the player.
#include <memory>

#include "TesmarGroup.AudioPlayer/data_song.h"

namespace TesmarGroup::AudioPlayer::Menu {

class IDataSong {
 public:
  virtual ~IDataSong() = default;
  virtual std::shared_ptr<DataSong> GetDataSong() = 0;
  // The song can be played now.
  virtual bool IsAvailableSong() const = 0;
};

}  // namespace TesmarGroup::AudioPlayer::Menu
