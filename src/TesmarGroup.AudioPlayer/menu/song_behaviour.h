#pragma once
// One tale of the list: its picture, title and length, and the download, play and pause
// buttons. Playing it plays every ready tale of the list, from this one on.
#include <memory>

#include "TesmarGroup.AudioPlayer/data_song.h"
#include "TesmarGroup.AudioPlayer/i_data_song.h"
#include "TesmarGroup.AudioPlayer/menu/song_button.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::AudioPlayer::Menu {

class SongBehaviour : public engine::Component, public IDataSong {
 public:
  engine::Handle<engine::Image> previewImage;
  engine::Handle<engine::Text> songName;
  engine::Handle<engine::Text> groupName;
  engine::Handle<engine::Text> songDuration;
  engine::Handle<engine::Image> progressImage;  // the download's progress as a fill
  engine::Handle<SongButton> buttons;
  engine::Handle<engine::GameObject> playButton;
  engine::Handle<engine::GameObject> pauseButton;

  void Awake() override;

  // An entry that already has its record keeps it.
  void Initialize(std::shared_ptr<DataSong> dataSong);
  void SetupInfo();
  void SetupButtons();
  void DownloadAudio();
  // Not ready yet: offers the download instead, the player is never asked.
  void Play();
  void Pause();
  void LoadingProgress(float downloadProgress);
  void ChangePlayButtonHandler(bool value);
  void ChangeToPlayUI(bool value);

  bool IsDownloaded() const { return IsAvailableSong(); }
  bool IsAvailableSong() const override { return _dataSong && _dataSong->Music(); }
  std::shared_ptr<DataSong> GetDataSong() override { return _dataSong; }

  std::shared_ptr<DataSong> _dataSong;
  // A record written into the content: the entry shows it from its creation on.
  void SetDataSong(const DataSong& song) { _dataSong = std::make_shared<DataSong>(song); }

 private:
  // A cached file is read once by itself; after that the entry waits for its download button,
  // so a cached file that does not load is not read again and again.
  bool _triedCache = false;
};

}  // namespace TesmarGroup::AudioPlayer::Menu
