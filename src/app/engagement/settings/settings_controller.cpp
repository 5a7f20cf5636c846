/*
 * Restores three switches from stored settings and applies and stores each change. The sign of the
 * stored integer carries the state: 0 or more is on, and the written off value is -80. Start
 * passes music and sound through their setters, so the mixer follows the stored state, while for
 * vibration it sets the haptics directly and writes nothing.
 */
#include "app/engagement/settings/settings_controller.h"

#include "platform/audio.h"
#include "platform/capture.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"

namespace {

void SetMixer(const char* parameter, int db) {
  engine::AudioMixer* mixer = engine::FindAudioMixer();
  if (!mixer) return;  // a run without sound
  // A missing mixer is accepted silently, but a mixer without the parameter is logged, since the
  // switch would then have no effect.
  if (!mixer->SetFloat(parameter, static_cast<float>(db)))
    engine::Debug::LogError(std::string("The audio mixer has no parameter ") + parameter);
}

void ShowState(const engine::Handle<engine::Toggle>& toggle, bool on) {
  // Set without notifying, so that restoring the display does not fire the toggle's change event.
  if (toggle) toggle->SetIsOnWithoutNotify(on);
}

}  // namespace

void SettingsController::Start() {
  // A missing key falls back to MusicOn, which is 0 and so counts as on; a stored -80 counts as
  // off.
  const bool music = engine::PlayerPrefs::GetInt(MusicKey, MusicOn) >= 0;
  ShowState(backgroundMusic, music);
  // The setter also writes the key, so the first start stores the default.
  SetBackgroundMusicState(music);
  const bool soundOn = engine::PlayerPrefs::GetInt(SoundKey, SoundOn) >= 0;
  ShowState(sound, soundOn);
  SetSoundState(soundOn);
  const bool vibrationOn = engine::PlayerPrefs::GetInt(VibrationKey, VibrationOn) >= 0;
  ShowState(vibration, vibrationOn);
  // The stored switch holds for the haptics of this run too.
  capture::Haptics::Get().SetHapticsActive(vibrationOn);
}

void SettingsController::SetBackgroundMusicState(bool state) {
  const int db = state ? MusicOn : Off;
  SetMixer("background", db);
  engine::PlayerPrefs::SetInt(MusicKey, db);
}

void SettingsController::SetSoundState(bool state) {
  // On is 20 dB here, a tenfold amplitude gain, where music stays at 0 dB. Off is -80 dB, one
  // ten-thousandth of the amplitude.
  const int db = state ? SoundOn : Off;
  SetMixer("sound", db);
  engine::PlayerPrefs::SetInt(SoundKey, db);
}

void SettingsController::SetVibrationState(bool state) {
  // Vibration has no mixer parameter; it only borrows the same number scale, so that Start can
  // read it with the same sign test.
  engine::PlayerPrefs::SetInt(VibrationKey, state ? VibrationOn : Off);
  capture::Haptics::Get().SetHapticsActive(state);
}

namespace {
const engine::ComponentType& kSettingsController =
    engine::RegisterComponent<SettingsController>("SettingsController")
        .Field("backgroundMusic", &SettingsController::backgroundMusic)
        .Field("sound", &SettingsController::sound)
        .Field("vibration", &SettingsController::vibration)
        .Operation("SetBackgroundMusicState", &SettingsController::SetBackgroundMusicState)
        .Operation("SetSoundState", &SettingsController::SetSoundState)
        .Operation("SetVibrationState", &SettingsController::SetVibrationState);
}  // namespace
