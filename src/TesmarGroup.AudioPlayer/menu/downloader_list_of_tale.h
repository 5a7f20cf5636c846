#pragma once
// The tale list: downloaded as one JSON array of songs, an entry made from the template for
// each. The last list that read well is kept, so the tales are there offline and when the
// storage answers something that is not a list.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/task.h"

namespace TesmarGroup::AudioPlayer::Menu {

class DownloaderListOfTale : public engine::Component {
 public:
  static constexpr const char* TalesListKey = "TalesListJson";

  // A path starting with "/" is on the content storage.
  std::string urlForListAndroid;
  std::string urlForListIos;
  std::string _urlForList;
  // The template of one entry, carrying a SongBehaviour.
  std::string prefab;
  engine::Handle<engine::GameObject> contentParent;
  // Fired once the list is shown, also when there was none to show.
  engine::UnityEvent<> onDownloadEnd;

  void Start() override;

 private:
  engine::Task<void> LoadList();
};

}  // namespace TesmarGroup::AudioPlayer::Menu
