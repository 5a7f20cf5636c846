/*
 * Keeps the current song's mark in step between the stored preferences, the toggle control and the
 * two indicator objects. A song change flows from the store to the view through OnNewTale; a
 * change of the toggle flows through SetIsFavorite into the store. Both share _currentDataSong,
 * which gives the key, so a change made before a song is known is shown but not stored.
 */
#include "TesmarGroup.AudioPlayer/favorite_songs/favorite_toggle.h"

#include "TesmarGroup.AudioPlayer/audio_player.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/player_prefs.h"

namespace TesmarGroup::AudioPlayer::FavoriteSongs {

namespace {
// The key rests on the name alone: "Moon" is kept under "Moon_favorite", and two songs of the same
// name share one mark.
std::string KeyOf(const DataSong& song) { return song.SongName() + FavoriteToggle::FavoriteSuffix; }
}  // namespace

engine::Toggle* FavoriteToggle::FindToggle() {
  if (!_toggle) {
    // The listener is added only when the lookup succeeds, and the handle then skips this block,
    // so repeated calls do not subscribe twice.
    _toggle = GetComponent<engine::Toggle>();
    engine::Handle<FavoriteToggle> self(this);
    if (_toggle)
      _toggle->onValueChanged.AddListener([self](bool on) {
        if (auto* favorite = self.Get()) favorite->SetIsFavorite(on);
      });
  }
  return _toggle.Get();
}

void FavoriteToggle::Awake() {
  FindToggle();
  // Tied to this toggle: it ends when the toggle goes.
  AudioPlayer::Instance()->OnSongChange.Subscribe(this, [this](std::shared_ptr<DataSong> s) {
    if (isActiveAndEnabled()) OnNewTale(s);
  });
}

void FavoriteToggle::OnEnable() {
  // Song changes are ignored while this component is inactive, so the current song is read again
  // here.
  if (auto song = AudioPlayer::Instance()->CurrentDataSong()) OnNewTale(song);
}

// Read without writing: showing a song's mark never changes it.
void FavoriteToggle::OnNewTale(const std::shared_ptr<DataSong>& data) {
  _currentDataSong = data;
  const bool favorite = data && engine::PlayerPrefs::GetInt(KeyOf(*data), 0) != 0;
  // Without notify, since the change event would lead into SetIsFavorite and write the preference.
  if (auto* toggle = FindToggle()) toggle->SetIsOnWithoutNotify(favorite);
  _isFavorite = favorite;
  ShowIndicators();
}

void FavoriteToggle::ShowIndicators() {
  if (fullIndicator) fullIndicator->SetActive(_isFavorite);
  if (emptyIndicator) emptyIndicator->SetActive(!_isFavorite);
}

void FavoriteToggle::SetIsFavorite(bool value) {
  _isFavorite = value;
  ShowIndicators();
  if (_currentDataSong) engine::PlayerPrefs::SetInt(KeyOf(*_currentDataSong), value ? 1 : 0);
}

void FavoriteToggle::Toggle() {
  // With a toggle, the flip reaches SetIsFavorite through the change event; without one it is
  // called directly.
  if (auto* toggle = FindToggle())
    toggle->set_isOn(!toggle->isOn());
  else
    SetIsFavorite(!_isFavorite);
}

}  // namespace TesmarGroup::AudioPlayer::FavoriteSongs

namespace {

using TesmarGroup::AudioPlayer::FavoriteSongs::FavoriteToggle;

const engine::ComponentType& kFavoriteToggle =
    engine::RegisterComponent<FavoriteToggle>("TesmarGroup.AudioPlayer.FavoriteSongs.FavoriteToggle")
        .Field("fullIndicator", &FavoriteToggle::fullIndicator)
        .Field("emptyIndicator", &FavoriteToggle::emptyIndicator)
        .Operation("SetIsFavorite", &FavoriteToggle::SetIsFavorite)
        .Operation("Toggle", &FavoriteToggle::Toggle);

}  // namespace
