/*
 * Holds one song's texts and addresses and loads its music and picture on demand, from the cache
 * or the network. LoadMusic and LoadSprite queue the callback and start at most one routine each;
 * the routine waits frame by frame, stores the result, and the Finish method then answers everyone
 * queued. A non-empty queue is the sign that a load is running. The routines outlive the call that
 * started them, so they share the `_alive` flag with the song and check it after each wait.
 */
#include "TesmarGroup.AudioPlayer/data_song.h"

#include <exception>
#include <utility>

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "TesmarGroup.Cache/custom_cache.h"
#include "TesmarGroup.Utility/extension_methods.h"
#include "platform/engine/debug.h"
#include "platform/web.h"

namespace TesmarGroup::AudioPlayer {

namespace {

// The cached file when there is one: a song once downloaded plays offline.
std::string RequestUrlOf(const std::string& url, bool& fromCache, bool cacheRefused = false) {
  // `fromCache` also tells the caller whether the bytes still need to be stored afterwards.
  fromCache = !cacheRefused && CustomCache::IsCached(url, 0);
  return fromCache ? CustomCache::TryGetUrlToCache(url) : url;
}

// A failed save is only logged: the song has already been loaded and can be used without its
// cached copy.
void Keep(std::span<const uint8_t> bytes, const std::string& url) {
  if (bytes.empty()) return;
  try {
    CustomCache::SaveInCache(bytes, url, 0);
  } catch (const std::exception& e) { engine::Debug::LogError("Cannot cache " + url + ": " + e.what()); }
}

}  // namespace

DataSong::DataSong(std::string songName, std::string groupName, std::string musicUrl, std::string spriteUrl,
                   std::string songText, std::string youTubeUrl)
    : songName(std::move(songName)),
      groupName(std::move(groupName)),
      musicUrl(std::move(musicUrl)),
      spriteUrl(std::move(spriteUrl)),
      songText(std::move(songText)),
      youTubeUrl(std::move(youTubeUrl)) {}

// Copies the loaded clip and sprite but not the load state. Waiting callbacks belong to the
// original, and a shared `_alive` would let the end of one song stop the loads of the other.
DataSong::DataSong(const DataSong& other)
    : songName(other.songName),
      groupName(other.groupName),
      musicUrl(other.musicUrl),
      spriteUrl(other.spriteUrl),
      songText(other.songText),
      youTubeUrl(other.youTubeUrl),
      music(other.music),
      sprite(other.sprite) {}

DataSong& DataSong::operator=(const DataSong& other) {
  if (this == &other) return *this;
  songName = other.songName;
  groupName = other.groupName;
  musicUrl = other.musicUrl;
  spriteUrl = other.spriteUrl;
  songText = other.songText;
  youTubeUrl = other.youTubeUrl;
  music = other.music;
  sprite = other.sprite;
  return *this;
}

// The routines hold their own reference to the flag, so they can still read it once the song is
// gone.
DataSong::~DataSong() { *_alive = false; }

std::string DataSong::SongDuration() const {
  if (!music) return {};
  // The cast drops the fraction: 75.9 s is shown as "01:15".
  return AudioPlayer::FormattingTime(static_cast<int>(music->length()));
}

bool DataSong::IsCachedMusic() const { return CustomCache::IsCached(musicUrl, 0); }

// Callers that arrive during a load only join the queue; the progressor of the first one is the
// one that gets reports.
void DataSong::LoadMusic(MusicCallback callback, Progressor progressor) {
  // Has to be read before the push, after which the queue is never empty.
  const bool running = !_musicLoading.empty();
  _musicLoading.push_back(std::move(callback));
  if (running) return;
  // Nothing to load: the callback runs before this call returns, with null when there is neither a
  // clip nor an address.
  if (music || musicUrl.empty()) {
    FinishMusic();
    return;
  }
  LoadMusicRoutine(this, _alive, std::move(progressor)).Forget("DataSong music " + musicUrl);
}

void DataSong::LoadSprite(SpriteCallback callback, Progressor progressor) {
  const bool running = !_spriteLoading.empty();
  _spriteLoading.push_back(std::move(callback));
  if (running) return;
  if (sprite || spriteUrl.empty()) {
    FinishSprite();
    return;
  }
  LoadSpriteRoutine(this, _alive, std::move(progressor)).Forget("DataSong sprite " + spriteUrl);
}

engine::Task<void> DataSong::LoadMusicRoutine(DataSong* self, std::shared_ptr<bool> alive, Progressor progressor) {
  // A copy, so the cache entry is filed under the address the load started with even if the field
  // changes meanwhile.
  const std::string url = self->musicUrl;
  bool fromCache = false;
  auto request = engine::AudioClipRequest::GetAudioClip(RequestUrlOf(url, fromCache, self->_cachedMusicRefused),
                                                        engine::AudioType::MPEG);
  request.SendWebRequest();
  while (!request.isDone()) {
    if (progressor) progressor(request.downloadProgress());
    co_await engine::NextFrame();
    // The song may have been destroyed during the wait, and from then on `self` must not be
    // touched.
    if (!*alive) co_return;
  }
  if (!*alive) co_return;
  // Null for a failed transfer, an error status or a body that does not decode: nothing of
  // those is kept, so the next call downloads again.
  auto clip = request.GetContent();
  if (clip) {
    clip->set_name(self->songName);  // what the trace and the views call it
    self->music = clip;
    if (!fromCache) Keep(request.data(), url);
  } else {
    // A cached file that does not play is passed over from now on: the next load downloads.
    if (fromCache) self->_cachedMusicRefused = true;
    engine::Debug::LogWarning("Cannot load the music of " + self->songName + " from " + url + ": " +
                              (request.request().error().empty() ? "not MPEG audio" : request.request().error()));
  }
  // Reached after a failure too: callers get null, and the emptied queue lets the next call start
  // a new load.
  self->FinishMusic();
}

// Follows the same steps as the music routine, with the same rule that `self` is used only after
// `alive` has been checked.
engine::Task<void> DataSong::LoadSpriteRoutine(DataSong* self, std::shared_ptr<bool> alive, Progressor progressor) {
  const std::string url = self->spriteUrl;
  bool fromCache = false;
  auto request = engine::WebRequest::GetTexture(RequestUrlOf(url, fromCache));
  auto operation = request.SendWebRequest();
  while (!operation.isDone()) {
    if (progressor) progressor(request.downloadProgress());
    co_await engine::NextFrame();
    if (!*alive) co_return;
  }
  if (!*alive) co_return;
  const auto* handler = request.downloadHandler();
  // An error status is never decoded into a texture, so a picture here came from a good answer.
  if (request.error().empty() && handler && handler->texture()) {
    self->sprite = ExtensionMethods::ToSprite(handler->texture());
    if (self->sprite && !fromCache) Keep(handler->data(), url);
  }
  self->FinishSprite();
}

// A callback may ask again: the list is emptied first, so that starts a new load.
void DataSong::FinishMusic() {
  auto callbacks = std::exchange(_musicLoading, {});
  // The loop works on local copies alone, so callbacks that queue new requests or change the song
  // don't disturb it.
  auto value = music;
  for (auto& callback : callbacks)
    if (callback) callback(value);
}

void DataSong::FinishSprite() {
  auto callbacks = std::exchange(_spriteLoading, {});
  auto value = sprite;
  for (auto& callback : callbacks)
    if (callback) callback(value);
}

// Order counts. Identical pointers match, including two nulls; a null against a song doesn't; two
// separate song objects are compared by value.
bool SamePlaylist(const SongList& a, const SongList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (!a[i] || !b[i] || !(*a[i] == *b[i])) return false;
  }
  return true;
}

}  // namespace TesmarGroup::AudioPlayer
