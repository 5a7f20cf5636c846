/*
 * Watches the audio player for one tale and records it as listened. LateUpdate compares the
 * playing song with the watched one and calls UpdateListenTale at the first sufficient progress.
 * That method refuses reserved names, writes the mark to PlayerPrefs, adds the song to the shared
 * ListListenTale and turns the sum of the marks into a mission stage. The marks are stored
 * settings while the list lives in process memory, so the count needs both.
 */
#include "app/collections/listen_tale_controller.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "TesmarGroup.AudioPlayer/i_data_song.h"
#include "app/collections/list_listen_tale.h"
#include "app/collections/tale_data.h"
#include "app/collections/toy_data.h"
#include "app/missions/mission_controller.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/process_state.h"
#include "platform/engine/resources.h"
#include "platform/json.h"

namespace {

// Keys other parts of the application store, and the prefixes of key families.
constexpr std::array<std::string_view, 24> kReservedKeys = {"AvatarKey",
                                                            "FirstStart",
                                                            "FirstLaunch",
                                                            "PermissionPopup",
                                                            "ARShareTutorial",
                                                            "UserInformation",
                                                            "BearTokenInformation",
                                                            "FirebaseToken",
                                                            "StatusLevelsInformation",
                                                            "CollectionData",
                                                            "TalesListJson",
                                                            "GameVibrationState",
                                                            "Sound",
                                                            "Background_Music",
                                                            "RatePopupShow",
                                                            "conversionDay",
                                                            "lastDayOfEntry",
                                                            "Username",
                                                            "default_game_record",
                                                            "TaleListen",
                                                            "TaleScanning",
                                                            "ToyCollecion",
                                                            "ShareAR",
                                                            "AvatarEdit"};
// A prefix covers a whole key family, so a song named TutorialKey_1 is refused as well.
constexpr std::array<std::string_view, 3> kReservedPrefixes = {"TutorialKey_", "ShowingKey_", "SCENES_HASH_"};

// References into a std::map stay valid when other entries are added, which lets Instance hand
// them out.
struct ListenTales {
  std::map<std::string, ListListenTale> lists;
};

}  // namespace

ListListenTale& ListListenTale::Instance(const std::string& name) {
  auto& lists = engine::ProcessState::Of<ListenTales>().lists;
  if (auto it = lists.find(name); it != lists.end()) return it->second;
  // A missing or unreadable asset is logged and still stored as an empty list, so later calls find
  // that entry and do not load again.
  ListListenTale list;
  if (std::optional<std::string> text = engine::Resources::LoadText(name)) {
    if (auto read = json::Deserialize<ListListenTale>(*text))
      list = std::move(read.Value());
    else
      engine::Debug::LogError("The data asset " + name + " does not read: " + read.Error());
  } else {
    engine::Debug::LogError("No data asset " + name);
  }
  return lists.emplace(name, std::move(list)).first->second;
}

bool IsReservedSongName(const std::string& name) {
  // An empty name cannot tell one song from another, so it counts as reserved.
  if (name.empty()) return true;
  if (std::find(kReservedKeys.begin(), kReservedKeys.end(), name) != kReservedKeys.end()) return true;
  for (std::string_view prefix : kReservedPrefixes)
    if (name.starts_with(prefix)) return true;
  // Mission, chapter and toy names are looked up during the call, so new entries there need no
  // change to the tables above.
  if (MissionController::FindMission(name)) return true;
  // The chapters' and toys' opened marks: a song of that name would open them.
  if (auto tales = TaleCollectionData::Load())
    for (auto& tale : tales->collectionData)
      if (tale && tale->name == name) return true;
  if (auto toys = ToyCollectionData::Load())
    for (auto& toy : toys->collectionData)
      if (toy && toy->nameOfToy == name) return true;
  return false;
}

// Counts 1 to 3 are their own stage; 0 and anything from 4 up report nothing.
std::optional<int> TaleListenStage(int listened) {
  if (listened >= 1 && listened <= 3) return listened;
  return std::nullopt;
}

std::shared_ptr<TesmarGroup::AudioPlayer::DataSong> ListenTaleController::WatchedSong() const {
  engine::GameObject* entry = dataSong ? dataSong.Get() : gameObject();
  if (!entry) return nullptr;
  auto* song = entry->GetComponent<TesmarGroup::AudioPlayer::Menu::IDataSong>();
  return song ? song->GetDataSong() : nullptr;
}

void ListenTaleController::LateUpdate() {
  if (_chekMission) return;
  auto* player = TesmarGroup::AudioPlayer::AudioPlayer::Instance();
  if (!player || !player->CurrentClip()) return;
  auto current = player->CurrentDataSong();
  auto watched = WatchedSong();
  // Songs are matched by name, so two different song objects with one name count as the same tale.
  if (!current || !watched || current->SongName() != watched->SongName()) return;
  // A 300 second tale passes this point at 30 seconds.
  if (player->ClipProgress() < kListenedPart) return;
  // Set before the update, so a refused name is logged once and not on every frame.
  _chekMission = true;
  _dataSong = watched;
  UpdateListenTale();
}

void ListenTaleController::UpdateListenTale() {
  // A direct call can come before LateUpdate has stored a song, so the watched one is looked up
  // here.
  if (!_dataSong) _dataSong = WatchedSong();
  if (!_dataSong) return;
  const std::string& name = _dataSong->SongName();
  // The check comes before any write, since a mark under such a name would be read as another
  // part's setting.
  if (IsReservedSongName(name)) {
    engine::Debug::LogError("The tale \"" + name +
                            "\" is named like a stored setting of the application; it is not marked as listened");
    return;
  }
  ListListenTale& list = ListListenTale::Instance(_listenTale);
  // With the key already stored, the mark and the list stay as they are and only the count and
  // stage below run.
  if (!engine::PlayerPrefs::HasKey(name)) {
    engine::PlayerPrefs::SetInt(name, 1);
    std::vector<std::string> songs = list.ListenSongList();
    // The asset may already name this song; a second entry would count its mark twice.
    if (std::find(songs.begin(), songs.end(), name) == songs.end()) songs.push_back(name);
    list.ListenSong(std::move(songs));
    engine::Debug::Log("Listened tales: " + std::to_string(list.ListenSongList().size()));
  }
  temp = 0;
  // Songs without a mark add 0: three listed songs with two marked give 2, which reports stage 2.
  for (const std::string& song : list.ListenSongList()) temp += engine::PlayerPrefs::GetInt(song, 0);
  if (auto stage = TaleListenStage(temp)) {
    MissionController::CompleteMission(kMission, *stage);
    engine::Debug::Log(std::to_string(*stage) + " этап");
  }
}

namespace {

const engine::ComponentType& kListenTaleController =
    engine::RegisterComponent<ListenTaleController>("ListenTaleController")
        .Field("dataSong", &ListenTaleController::dataSong)
        .Field("_listenTale", &ListenTaleController::_listenTale)
        .Operation("UpdateListenTale", &ListenTaleController::UpdateListenTale);

}  // namespace
