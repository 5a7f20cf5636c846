/*
 * Fetches the song list at start, falls back to the stored text when the download or its reading
 * fails, and fills the parent object with entries. LoadList runs as a coroutine: it waits frame by
 * frame for the answer, stores text that reads well, then instantiates the template and hands each
 * entry its own copy of a record. The end event closes the run whether or not there was a list.
 */
#include "TesmarGroup.AudioPlayer/menu/downloader_list_of_tale.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "TesmarGroup.AudioPlayer/data_song.h"
#include "TesmarGroup.AudioPlayer/menu/song_behaviour.h"
#include "app/network/network_constant.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/resources.h"
#include "platform/json.h"
#include "platform/web.h"

namespace TesmarGroup::AudioPlayer::Menu {

namespace {

// An address that is empty or does not start with a slash is returned as it is. Otherwise the base
// loses its trailing slashes first, so that "host/" and "/a.json" join as "host/a.json".
std::string OnStorage(const std::string& url) {
  if (url.empty() || url.front() != '/') return url;
  std::string base = TesmarGroup::Network::NetworkConstant::CONTENT_BASE_URL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + url;
}

// No value stands for text that did not read, so the caller can tell it from a list without songs.
std::optional<std::vector<DataSong>> ReadList(const std::string& text, const std::string& from) {
  auto songs = json::DeserializeArray<DataSong>(text);
  if (!songs) {
    engine::Debug::LogWarning("The tales list from " + from + " is not a list of songs: " + songs.Error());
    return std::nullopt;
  }
  return std::move(*songs);
}

}  // namespace

void DownloaderListOfTale::Start() { StartCoroutine(LoadList(), "DownloaderListOfTale"); }

engine::Task<void> DownloaderListOfTale::LoadList() {
  _urlForList = OnStorage(urlForListAndroid);
  engine::WebRequest request = engine::WebRequest::Get(_urlForList);
  // A storage that holds the request gives way to the kept list after the usual response time.
  request.SetTimeout(TesmarGroup::Network::NetworkConstant::RESPONSE_TIME / 1000);
  request.SendWebRequest();
  while (!request.isDone()) co_await engine::NextFrame();

  // Only a list that reads replaces the kept one: a portal's page or a cut answer must not.
  std::optional<std::vector<DataSong>> songs;
  if (request.error().empty()) {
    const engine::DownloadHandler* handler = request.downloadHandler();
    const std::string text = handler ? handler->text() : std::string();
    songs = ReadList(text, _urlForList);
    // The raw text is kept rather than the records, so the fallback goes through the same ReadList
    // as a fresh answer.
    if (songs) engine::PlayerPrefs::SetString(TalesListKey, text);
  } else {
    engine::Debug::LogWarning("The tales list did not come from " + _urlForList + ": " + request.error());
  }
  // Reached after a failed request and after an unreadable answer alike. With nothing stored
  // either, no entry is made and only the end event follows.
  if (!songs && engine::PlayerPrefs::HasKey(TalesListKey))
    songs = ReadList(engine::PlayerPrefs::GetString(TalesListKey), "the stored copy");

  if (songs) {
    engine::TemplatePtr entryTemplate = engine::Resources::Load(prefab);
    if (!entryTemplate) engine::Debug::LogError("The tale entry template " + prefab + " is missing");
    for (const DataSong& song : *songs) {
      if (!entryTemplate) break;
      engine::GameObject* object = entryTemplate->Instantiate(contentParent.Get());
      auto* entry = object->GetComponentInChildren<SongBehaviour>(true);
      if (!entry) {
        engine::Debug::LogError("The tale entry template " + prefab + " has no SongBehaviour");
        engine::Object::Destroy(object);
        // The other entries would come from the same template and fail the same way, so the loop
        // stops here.
        break;
      }
      // Named after its tale, so that a scenario or a test reaches each entry by its path.
      std::string name = song.SongName();
      // A slash would count as a step in the path: "Day/Night" becomes "Day_Night". A song without
      // a name leaves the object's own name in place.
      std::replace(name.begin(), name.end(), '/', '_');
      if (!name.empty()) object->set_name(name);
      entry->Initialize(std::make_shared<DataSong>(song));
    }
    // Holds the end event back for a second after the entries are made; without a list it fires at
    // once.
    co_await engine::WaitForSeconds(1);
  }
  onDownloadEnd.Invoke();
}

}  // namespace TesmarGroup::AudioPlayer::Menu

namespace {

using TesmarGroup::AudioPlayer::Menu::DownloaderListOfTale;

const engine::ComponentType& kDownloaderListOfTale =
    engine::RegisterComponent<DownloaderListOfTale>("TesmarGroup.AudioPlayer.Menu.DownloaderListOfTale")
        .Field("urlForListAndroid", &DownloaderListOfTale::urlForListAndroid)
        .Field("urlForListIos", &DownloaderListOfTale::urlForListIos)
        .Field("prefab", &DownloaderListOfTale::prefab)
        .Field("contentParent", &DownloaderListOfTale::contentParent)
        .Field("onDownloadEnd", &DownloaderListOfTale::onDownloadEnd);

}  // namespace
