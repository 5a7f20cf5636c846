#pragma once
// A song: what a tale list says of it (read from JSON), and its music and picture, each loaded
// once per process and kept in the cache so that a later run plays offline. Callers that ask
// while a load runs wait for that load.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/audio.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"
#include "platform/json.h"

namespace TesmarGroup::AudioPlayer {

class DataSong {
 public:
  using MusicCallback = std::function<void(std::shared_ptr<engine::AudioClip>)>;
  using SpriteCallback = std::function<void(engine::SpritePtr)>;
  // Download progress 0..1, once per frame while a load runs.
  using Progressor = std::function<void(float)>;

  DataSong() = default;
  DataSong(std::string songName, std::string groupName, std::string musicUrl, std::string spriteUrl = {},
           std::string songText = {}, std::string youTubeUrl = {});
  // Copies carry the record and what is loaded, never the callers waiting for a load.
  DataSong(const DataSong& other);
  DataSong& operator=(const DataSong& other);
  ~DataSong();

  const std::string& SongName() const { return songName; }
  const std::string& GroupName() const { return groupName; }
  const std::string& SongText() const { return songText; }
  const std::string& YouTubeUrl() const { return youTubeUrl; }
  const std::string& MusicUrl() const { return musicUrl; }
  const std::string& SpriteUrl() const { return spriteUrl; }
  const std::shared_ptr<engine::AudioClip>& Music() const { return music; }
  const engine::SpritePtr& Sprite() const { return sprite; }
  // A record made at design time may come with its clip.
  void SetMusic(std::shared_ptr<engine::AudioClip> clip) { music = std::move(clip); }

  // The clip's length as "mm:ss"; empty while no clip is loaded.
  std::string SongDuration() const;
  bool IsCachedMusic() const;

  // Calls `callback` with the clip (null after a failed load, which a later call retries).
  void LoadMusic(MusicCallback callback, Progressor progressor = {});
  void LoadSprite(SpriteCallback callback, Progressor progressor = {});
  bool IsLoadingMusic() const { return !_musicLoading.empty(); }

  // A song is its music: records from two readings of a list are the same song.
  friend bool operator==(const DataSong& a, const DataSong& b) { return a.musicUrl == b.musicUrl; }

  friend constexpr auto JsonMembers(json::For<DataSong>) {
    return std::tuple{json::Member("songName", &DataSong::songName), json::Member("groupName", &DataSong::groupName),
                      json::Member("musicUrl", &DataSong::musicUrl), json::Member("spriteUrl", &DataSong::spriteUrl),
                      json::Member("songText", &DataSong::songText), json::Member("youTubeUrl", &DataSong::youTubeUrl)};
  }

 private:
  static engine::Task<void> LoadMusicRoutine(DataSong* self, std::shared_ptr<bool> alive, Progressor progressor);
  static engine::Task<void> LoadSpriteRoutine(DataSong* self, std::shared_ptr<bool> alive, Progressor progressor);
  void FinishMusic();
  void FinishSprite();

  std::string songName;
  std::string groupName;
  std::string musicUrl;
  std::string spriteUrl;
  std::string songText;
  std::string youTubeUrl;

  std::shared_ptr<engine::AudioClip> music;
  engine::SpritePtr sprite;
  std::vector<MusicCallback> _musicLoading;
  std::vector<SpriteCallback> _spriteLoading;
  bool _cachedMusicRefused = false;
  // Cleared when the record goes, so that a load still running never touches it.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

using SongList = std::vector<std::shared_ptr<DataSong>>;

// Equal when both have the same length and equal songs at every position.
bool SamePlaylist(const SongList& a, const SongList& b);

}  // namespace TesmarGroup::AudioPlayer
