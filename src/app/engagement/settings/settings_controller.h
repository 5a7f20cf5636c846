#pragma once
// The settings screen's switches: background music and sound set the mixer's exposed
// parameters, vibration the haptics; each is stored in decibels of the mixer.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class SettingsController : public engine::Component {
 public:
  static constexpr const char* MusicKey = "Background_Music";
  static constexpr const char* SoundKey = "Sound";
  static constexpr const char* VibrationKey = "GameVibrationState";
  static constexpr int Off = -80;
  static constexpr int MusicOn = 0;
  static constexpr int SoundOn = 20;
  static constexpr int VibrationOn = 0;

  engine::Handle<engine::Toggle> backgroundMusic;
  engine::Handle<engine::Toggle> sound;
  engine::Handle<engine::Toggle> vibration;

  void Start() override;

  void SetBackgroundMusicState(bool state);
  void SetSoundState(bool state);
  void SetVibrationState(bool state);
};
