#pragma once
// On an audio tale's list entry: once a tenth of that tale has played, the tale is marked as
// listened (a stored 1 under the song's name) and the "TaleListen" stages of the listened count
// are reported. Songs are named by a downloaded list and their marks share the key space of every
// other stored setting, so a name another part of the application keeps is refused.
#include <memory>
#include <string>

#include "TesmarGroup.AudioPlayer/data_song.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

class ListenTaleController : public engine::Component {
 public:
  static constexpr const char* kMission = "TaleListen";
  static constexpr float kListenedPart = 0.1f;

  engine::Handle<engine::GameObject> dataSong;  // the list entry; default: this object
  std::string _listenTale = "ListListenTale";   // the data asset of listened songs

  void LateUpdate() override;
  // Marks the watched song as listened and reports the stage of the listened count.
  void UpdateListenTale();

 private:
  std::shared_ptr<TesmarGroup::AudioPlayer::DataSong> WatchedSong() const;

  bool _chekMission = false;
  std::shared_ptr<TesmarGroup::AudioPlayer::DataSong> _dataSong;
  int temp = 0;  // the last sum of listened marks
};

// A name the stored settings keep for something else: a mission, a chapter or toy mark, a
// setting of another part of the application.
bool IsReservedSongName(const std::string& name);
// The "TaleListen" stage for a sum of listened marks, if any.
std::optional<int> TaleListenStage(int listened);
