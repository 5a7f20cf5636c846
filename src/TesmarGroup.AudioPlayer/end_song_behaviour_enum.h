#pragma once

namespace TesmarGroup::AudioPlayer {

// What follows the end of a song.
enum class EndSongBehaviourEnum {
  NextSong = 0,  // the next one, the first after the last
  Repeat = 1,    // the same one again
};

}  // namespace TesmarGroup::AudioPlayer
